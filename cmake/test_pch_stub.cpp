// The program that holds the test programs' precompiled GoogleTest header.
int main() { return 0; }
