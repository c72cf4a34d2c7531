// A shared library that is no provider: it lacks the provider entry point.
extern "C" __attribute__((visibility("default"))) int KadroSomethingElse() { return 1; }
