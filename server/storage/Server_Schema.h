#pragma once
// The schema the server stores: the application's tables, built once per process. It is also the
// process's application schema, which tables and private tables bind to.

class TqScm;

const TqScm& Server_Schema();
