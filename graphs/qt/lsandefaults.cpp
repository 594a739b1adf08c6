// fontconfig, which Qt loads for the graph fonts' metrics, keeps its
// configuration and font caches until the process ends. A program that links
// the graphs' Qt side (kuvo drawing a graph in a sanitizer build) names that
// library to the leak checker here, and only it, so that a leak of our own
// code or of Qt still shows. Without the sanitizer nothing calls this.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
