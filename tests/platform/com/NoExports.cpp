// A loadable library that is not a COM server.
extern "C" int QuillonNotAServer() { return 0; }
