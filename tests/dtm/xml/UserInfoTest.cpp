/*
 * Checks how a user's level and two rights are read from an XML document and what is answered when
 * none was accepted. The tests build a document from attribute text, load it into a CUserInfo and
 * compare its three answers together through Answer. NoDocument covers the state before the first
 * accepted load, and ErrorOfLoading turns a refused load into its error code. Schemas are a
 * process-wide condition here: most tests run without them, where a document is only parsed, and
 * the last two install them to see stricter checking.
 */
#include "dtm/xml/UserInfo.h"

#include <gtest/gtest.h>

#include "dtm/runtime/errors/BaseException.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

// A user information document with the attributes given as text.
_bstr_t UserDocument(const std::wstring& attributes)
{
    return L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml' " + attributes + L"/>";
}

// The level runs from 0 for observer to 3 for planningEngineer; the two rights are independent of
// it and of each other.
struct Answers {
    LONG level;
    bool administrator;
    bool oemService;
};

::testing::AssertionResult Answer(const CUserInfo& info, Answers expected)
{
    const Answers actual{info.GetUserLevel(), info.IsAdministrator(), info.IsOEMService()};
    if (actual.level == expected.level && actual.administrator == expected.administrator &&
        actual.oemService == expected.oemService)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "level " << actual.level << ", administrator " << actual.administrator
                                         << ", OEM service " << actual.oemService;
}

// No document taken: the lowest level, and 528 for each right.
::testing::AssertionResult NoDocument(const CUserInfo& info)
{
    if (info.GetUserLevel() != 0) return ::testing::AssertionFailure() << "level " << info.GetUserLevel();
    // Both rights are asked through member pointers, and each must throw for itself. A right that
    // returns, whether true or false, ends the check with a failure.
    for (const auto& ask : {&CUserInfo::IsAdministrator, &CUserInfo::IsOEMService}) {
        try {
            (info.*ask)();
            return ::testing::AssertionFailure() << "a right answered";
        } catch (const CBaseException& e) {
            if (e.GetErrorCode() != 528) return ::testing::AssertionFailure() << "error " << e.GetErrorCode();
        }
    }
    return ::testing::AssertionSuccess();
}

// Gives 0 when the document was taken, so a test expecting 526 also fails if the load succeeds.
// The location in the exception is checked on the way, which ties the error to LoadFromXML and not
// to a call below it.
WORD ErrorOfLoading(CUserInfo& info, const _bstr_t& xml)
{
    try {
        info.LoadFromXML(xml);
    } catch (const CBaseException& e) {
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CUserInfo::LoadFromXML"), std::wstring::npos);
        return e.GetErrorCode();
    }
    return 0;
}

struct AnswerCase {
    const wchar_t* attributes;
    Answers expected;
};

void ExpectAnswers(const AnswerCase* begin, const AnswerCase* end)
{
    for (const AnswerCase* c = begin; c != end; ++c) {
        // A new object for each case keeps the answers of the previous document from standing in
        // for attributes this one leaves out.
        CUserInfo info;
        info.LoadFromXML(UserDocument(c->attributes));
        EXPECT_TRUE(Answer(info, c->expected)) << _bstr_t(c->attributes).utf8();
    }
}

// Without a document the level is the lowest; a right is not answered at all.
TEST(UserInfoTest, WithoutADocumentTheLevelIsTheLowestAndTheRightsAreRefused)
{
    CUserInfo info;
    EXPECT_TRUE(NoDocument(info));
    // No failure is needed here for a call that returns, since NoDocument has just shown that it
    // throws; only the location remains to be checked.
    try {
        info.IsOEMService();
    } catch (const CBaseException& e) {
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CUserInfo::IsOEMService"), std::wstring::npos);
    }
    // One accepted document is enough to end the refusal. The attributes it does not name give the
    // lowest answers, level 0 and false, and no error.
    info.LoadFromXML(UserDocument(L"administrator='1'"));
    EXPECT_TRUE(Answer(info, {0, true, false}));
}

TEST(UserInfoTest, LevelsAndFlagsComeFromTheDocument)
{
    const AnswerCase cases[] = {
        {L"userLevel='observer'", {0, false, false}},
        {L"userLevel='operator'", {1, false, false}},
        {L"userLevel='maintenance' administrator='1'", {2, true, false}},
        {L"userLevel='planningEngineer' administrator='1' oemService='1'", {3, true, true}},
        {L"oemService='1'", {0, false, true}},
        {L"administrator='0' oemService='0'", {0, false, false}},
    };
    ExpectAnswers(std::begin(cases), std::end(cases));
}

TEST(UserInfoTest, OnlyTheExactTextsCountWithoutSchemas)
{
    // Without the frame's schemas the document is only parsed, so texts outside the schema's
    // enumeration arrive; they give the lowest answers.
    const AnswerCase cases[] = {
        {L"userLevel='PlanningEngineer'", {0, false, false}},
        {L"userLevel='admin'", {0, false, false}},
        {L"administrator='true' oemService='TRUE'", {0, false, false}},
        {L"administrator=' 1' oemService='1 '", {0, false, false}},
    };
    ExpectAnswers(std::begin(cases), std::end(cases));
}

TEST(UserInfoTest, TheFirstAttributeAnywhereInTheDocumentCounts)
{
    // The root has none of the attributes, so they are found further down. The first User gives
    // level 2; taking the last one would give 0.
    CUserInfo info;
    info.LoadFromXML(
        L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><User userLevel='maintenance' administrator='1'/>"
        L"<User userLevel='observer'/></FDT>");
    EXPECT_TRUE(Answer(info, {2, true, false}));
}

TEST(UserInfoTest, ARefusedDocumentLeavesTheAnswersAsTheyWere)
{
    // The refused texts that carry attributes ask for level 3 and administrator, unlike the
    // answers set up below, so even a partial takeover would be seen.
    const wchar_t* refused[] = {
        L"<FDT userLevel='planningEngineer' administrator='1'",                                    // not well formed
        L"<FDT xmlns='x-schema:FDTOtherSchema.xml' userLevel='planningEngineer' administrator='1'/>",  // namespace
        L"<FDT userLevel='planningEngineer' administrator='1'/>",                                  // no namespace
        L"",
    };
    for (const wchar_t* text : refused) {
        CUserInfo fresh;
        EXPECT_EQ(ErrorOfLoading(fresh, text), 526) << _bstr_t(text).utf8();
        EXPECT_TRUE(NoDocument(fresh)) << _bstr_t(text).utf8();

        // The second object already holds accepted answers. A refused load must neither replace
        // them nor put the object back into the state without a document.
        CUserInfo configured;
        configured.LoadFromXML(UserDocument(L"userLevel='operator' oemService='1'"));
        EXPECT_EQ(ErrorOfLoading(configured, text), 526) << _bstr_t(text).utf8();
        EXPECT_TRUE(Answer(configured, {1, false, true})) << _bstr_t(text).utf8();
    }
}

TEST(UserInfoTest, WithTheFrameSchemasTheDocumentMustMatchThem)
{
    // Created before the loads, the schemas apply to all of them until the test ends.
    fdtdocs::LoaderSchemas schemas;
    CUserInfo info;
    info.LoadFromXML(UserDocument(L"userLevel='maintenance' administrator='1'"));
    EXPECT_TRUE(Answer(info, {2, true, false}));

    // Outside the schema's enumeration, and a document of a schema the frame knows but which
    // is not the user information.
    EXPECT_EQ(ErrorOfLoading(info, UserDocument(L"userLevel='PlanningEngineer'")), 526);
    // The root is again called FDT, but its namespace is a different one, so matching a known
    // schema is not sufficient.
    EXPECT_EQ(ErrorOfLoading(info, L"<FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                   L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories/></FDT>"),
              526);
    EXPECT_TRUE(Answer(info, {2, true, false}));
}

// Every DTM of a project gets the same text: its answers are kept, but only for the schemas it
// was checked against.
TEST(UserInfoTest, ATextTakenBeforeIsCheckedAgainstNewSchemas)
{
    const _bstr_t outsideTheSchema = UserDocument(L"userLevel='PlanningEngineer' administrator='1'");
    // The second round offers a text that was taken before, so answers kept from the first round
    // have to be the same as freshly read ones.
    for (int dtm = 0; dtm < 2; ++dtm) {
        CUserInfo info;
        info.LoadFromXML(outsideTheSchema);
        EXPECT_TRUE(Answer(info, {0, true, false})) << "without schemas, DTM " << dtm;
    }
    // From here the same text has to fail on its userLevel. If kept answers were reused without
    // regard to the schemas, the load would succeed with level 0 and administrator true.
    fdtdocs::LoaderSchemas schemas;
    CUserInfo info;
    // The new object must also stay without a document: nothing of the answers the text gave
    // earlier may reach it.
    EXPECT_EQ(ErrorOfLoading(info, outsideTheSchema), 526);
    EXPECT_TRUE(NoDocument(info));
}

}  // namespace
