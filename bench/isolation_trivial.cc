// The least a started program can do: the bare cycle that isolation_bench
// compares a test's own process with.
int main() { return 0; }
