// A helper that uses nothing of another library: the link gives it no version information at all,
// neither its own nor of what it needs.
extern "C" __attribute__((visibility("default"))) int QUILLON_FUNCTION() { return 1; }
