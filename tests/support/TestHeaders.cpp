// The program that holds the test programs' precompiled headers (TestHeaders.h); it runs no test.
