// Placeholder entry point until the batch driver lands.
int main() { return 0; }
