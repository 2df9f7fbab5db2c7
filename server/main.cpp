// orv-server: the maker's server.

int main() { return 0; }
