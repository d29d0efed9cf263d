// A helper that needs a helper of its own, which it finds through its own run path.
extern "C" int QuillonJudgeMark();

extern "C" __attribute__((visibility("default"))) int QuillonJudgeMiddle() { return QuillonJudgeMark(); }
