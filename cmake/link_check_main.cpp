// The entry of the link checks: they prove that a layer's objects link with the layers below it
// alone, and are never run.
int main() { return 0; }
