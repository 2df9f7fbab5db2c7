#pragma once
// Lets the status bar find the sink of server clients, as it finds the tables': a form's status bar
// then links every client the form owns (the window's Supervisor_Client) to itself.

// Registers the finder once per process; later calls do nothing.
void Register_Client_Status_Sink();
