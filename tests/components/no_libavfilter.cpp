// Stands in for libavfilter where a test needs it missing: a library of its name with none of its
// functions, found first through LD_LIBRARY_PATH.
extern "C" int tavolinquester_no_libavfilter() { return 0; }
