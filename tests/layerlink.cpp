// A program of nothing, linked once for every layer of the engine with all of
// that layer's objects and only the layers below it: a call from a layer into
// a higher one leaves a symbol undefined and fails the build here.
int main() { return 0; }
