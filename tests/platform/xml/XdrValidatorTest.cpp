/*
 * Runs the XDR validator over small documents and compares its verdict, error kind, reported node
 * and reason with the expected ones. The fixture fills a cache with two linked schemas before each
 * test. A test then parses a document, often a fragment wrapped in Root, builds a validator on the
 * cache, calls Validate and reads the error, the used namespaces or the tree itself. Validate can
 * add default attributes to the tree, so a document is not the same before and after a successful
 * run.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/xml/XdrValidator.h"
#include "tests/platform/xml/XdrTestSupport.h"

namespace {

// A schema with one element type for each rule, and a second schema that it refers to.
constexpr char kTestSchema[] = R"(<?xml version="1.0"?>
<Schema name="Test" xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes"
        xmlns:o="x-schema:Other.xml">
  <AttributeType name="global" dt:type="i4"/>
  <ElementType name="A" content="empty" model="closed"/>
  <ElementType name="B" content="empty" model="closed">
    <AttributeType name="flag" dt:type="boolean"/>
    <attribute type="flag"/>
  </ElementType>
  <ElementType name="C" content="empty"/>
  <ElementType name="Number" content="textOnly" dt:type="int" model="closed"/>
  <ElementType name="Leaf" content="empty" model="closed">
    <AttributeType name="kind" dt:type="enumeration" dt:values="red green blue" required="yes"/>
    <AttributeType name="size" dt:type="ui1" default="7"/>
    <attribute type="kind"/>
    <attribute type="size"/>
    <attribute type="o:mark"/>
    <attribute type="global" required="yes" default="1"/>
  </ElementType>
  <ElementType name="Seq" content="eltOnly" model="closed" order="seq">
    <element type="A"/>
    <element type="B" minOccurs="0" maxOccurs="*"/>
    <group order="one" minOccurs="0">
      <element type="C"/>
      <element type="Number"/>
    </group>
  </ElementType>
  <ElementType name="Pairs" content="eltOnly" model="closed" order="one">
    <group order="seq" maxOccurs="*">
      <element type="A"/>
      <element type="B"/>
    </group>
    <element type="C"/>
  </ElementType>
  <ElementType name="Many" content="eltOnly" model="closed" order="many">
    <element type="A"/>
    <element type="B"/>
  </ElementType>
  <ElementType name="Open" content="eltOnly" model="open">
    <element type="A"/>
    <element type="B" minOccurs="0"/>
  </ElementType>
  <ElementType name="Mixed" content="mixed" model="closed">
    <element type="A"/>
  </ElementType>
  <ElementType name="Text" content="textOnly"/>
  <ElementType name="Root" content="eltOnly" model="closed" order="many">
    <attribute type="global"/>
    <element type="Leaf"/>
    <element type="Seq"/>
    <element type="Pairs"/>
    <element type="Many"/>
    <element type="Open"/>
    <element type="Mixed"/>
    <element type="Number"/>
    <element type="Text"/>
    <element type="o:Thing"/>
  </ElementType>
</Schema>)";

// Linked to the first schema from two sides: Leaf takes the attribute mark from here, and Root
// allows the element Thing. Since mark has the default "m", validating a Leaf without it needs
// this schema too.
constexpr char kOtherSchema[] = R"(<?xml version="1.0"?>
<Schema name="Other" xmlns="urn:schemas-microsoft-com:xml-data" xmlns:dt="urn:schemas-microsoft-com:datatypes">
  <AttributeType name="mark" dt:type="string" default="m"/>
  <ElementType name="Thing" content="empty" model="closed">
    <AttributeType name="n" dt:type="boolean"/>
    <attribute type="n"/>
  </ElementType>
</Schema>)";

class XdrValidatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first schema refers to the second, which is added after it, so adding must succeed
        // while the referred schema is still absent. A fatal failure in SetUp keeps the test body
        // from running on a half-filled cache.
        ASSERT_TRUE(cache_.AddText("x-schema:Test.xml", kTestSchema).Added())
            << cache_.UnusableReason("x-schema:Test.xml");
        ASSERT_TRUE(cache_.AddText("x-schema:Other.xml", kOtherSchema).Added());
    }

    // The fragment inside the Root element of the test schema.
    static std::string InRoot(const std::string& fragment)
    {
        // Unprefixed elements of the fragment fall into the test schema through the default
        // namespace, and o: reaches the other one. Root is closed but takes its children in any
        // order and number, so an order or count failure comes from inside the fragment's own
        // elements.
        return "<Root xmlns='x-schema:Test.xml' xmlns:o='x-schema:Other.xml'>" + fragment + "</Root>";
    }

    XdrSchemaCache cache_;
};

TEST_F(XdrValidatorTest, ValidDocumentsPass)
{
    // The cases sit at the edges of the rules. For example, 255 is the largest ui1, " -5 " is an
    // int with white space around it, and a Seq with A alone is complete because B and the group
    // have minOccurs 0. Open accepts C and Leaf, which its model doesn't mention, as long as A
    // still comes before B.
    const char* fragments[] = {
        "",
        "<Leaf kind='red'/>",
        "<Leaf kind='blue' size='255' o:mark='x' global='1'/>",
        "<Seq><A/></Seq>",
        "<Seq>\n  <A/>\n  <B/>\n  <B flag='1'/>\n  <C/>\n</Seq>",
        "<Seq><A/><Number> -5 </Number></Seq>",
        "<Pairs><A/><B/><A/><B/></Pairs>",
        "<Pairs><C/></Pairs>",
        "<Many/>",
        "<Many><B/><A/><B/><A/></Many>",
        "<Open><A/></Open>",
        "<Open><C/><A/><Leaf kind='green'/><B/></Open>",
        "<Open><A/><x:Free xmlns:x='urn:elsewhere'><x:Deeper/></x:Free><o:Thing n='0'/></Open>",
        "<Open global='12' other='free'><A/></Open>",
        "<Open o:free='x'><A/>some text</Open>",
        "<Mixed>text <A/> more <A/></Mixed>",
        "<Mixed/>",
        "<Text>anything</Text>",
        "<Number>42</Number>",
        "<o:Thing n='1'/>",
        "<Leaf kind='red' xml:lang='en'/>",
        "<!-- a comment --><Seq><!-- inside --><A/><?pi data?></Seq>",
    };
    for (const char* fragment : fragments) {
        XmlDoc document = ParseXml(InRoot(fragment));
        // A fresh validator for each fragment keeps one case's result out of the next.
        XdrValidator validator(cache_);
        EXPECT_TRUE(validator.Validate(document.get())) << fragment << ": " << validator.Error().reason;
        // The kind is checked as well as the verdict, so a success that leaves an error behind
        // would be noticed.
        EXPECT_EQ(validator.Error().kind, XdrErrorKind::None);
    }
}

// Each fragment is expected to fail with one kind, at one element and with a given piece of the
// reason. In "<Seq><A/><C/><B/></Seq>" A is taken, B is skipped as optional and C uses up the
// one-of group, which ends the model, so the later B is the unexpected one.
TEST_F(XdrValidatorTest, InvalidDocumentsFailNamingTheNode)
{
    // The kind depends on the parent's content. A child in an empty or textOnly element is
    // ElementNotAllowed, a child that doesn't fit a closed eltOnly or mixed model is
    // UnexpectedElement, and an unknown name of the schema's namespace in open content is
    // UndeclaredElement. Bad attributes and text are reported at the element that holds them, not
    // at the attribute or text node.
    struct Case {
        const char* fragment;
        XdrErrorKind kind;
        const char* node;        // the element the failure is reported at
        const char* reasonPart;  // text the reason must hold
    } cases[] = {
        // required attributes
        {"<Leaf/>", XdrErrorKind::MissingAttribute, "Leaf", "'kind'"},
        {"<Leaf size='3'/>", XdrErrorKind::MissingAttribute, "Leaf", "is missing on element 'Leaf'"},
        // order of children in eltOnly / seq
        {"<Seq><B/><A/></Seq>", XdrErrorKind::UnexpectedElement, "B", "Expecting: A"},
        {"<Seq><A/><C/><B/></Seq>", XdrErrorKind::UnexpectedElement, "B", "'B' is not expected in element 'Seq'"},
        {"<Seq><A/><C/><Number>1</Number></Seq>", XdrErrorKind::UnexpectedElement, "Number", "'Number'"},
        {"<Seq><A/><A/></Seq>", XdrErrorKind::UnexpectedElement, "A", "Expecting: B, C, Number"},
        {"<Seq/>", XdrErrorKind::IncompleteContent, "Seq", "element 'Seq' is incomplete. Expecting: A"},
        {"<Seq><!-- no A --></Seq>", XdrErrorKind::IncompleteContent, "Seq", "Expecting: A"},
        {"<Pairs><A/><B/><A/></Pairs>", XdrErrorKind::IncompleteContent, "Pairs", "Expecting: B"},
        {"<Pairs><A/><B/><C/></Pairs>", XdrErrorKind::UnexpectedElement, "C", "Expecting: A"},
        {"<Pairs/>", XdrErrorKind::IncompleteContent, "Pairs", "Expecting: A, C"},
        {"<Open><B/><A/></Open>", XdrErrorKind::UnexpectedElement, "B", "'Open'"},
        {"<Open/>", XdrErrorKind::IncompleteContent, "Open", "Expecting: A"},
        // enumerations and data types
        {"<Leaf kind='purple'/>", XdrErrorKind::InvalidAttributeValue, "Leaf", "'purple' of attribute 'kind'"},
        {"<Leaf kind='Red'/>", XdrErrorKind::InvalidAttributeValue, "Leaf", "one of the values 'red', 'green', 'blue'"},
        {"<Leaf kind=''/>", XdrErrorKind::InvalidAttributeValue, "Leaf", "'kind'"},
        {"<Leaf kind='red' size='300'/>", XdrErrorKind::InvalidAttributeValue, "Leaf", "is not a valid 'ui1'"},
        {"<Seq><A/><B flag='yes'/></Seq>", XdrErrorKind::InvalidAttributeValue, "B", "attribute 'flag' of element 'B'"},
        {"<o:Thing n='2'/>", XdrErrorKind::InvalidAttributeValue, "Thing", "element 'o:Thing'"},
        {"<Open global='x'><A/></Open>", XdrErrorKind::InvalidAttributeValue, "Open", "'global'"},
        {"<Number>abc</Number>", XdrErrorKind::InvalidText, "Number", "'abc' of element 'Number' is not a valid 'int'"},
        {"<Number/>", XdrErrorKind::InvalidText, "Number", "'int'"},
        {"<Leaf kind='red' global='2'/>", XdrErrorKind::FixedAttributeValue, "Leaf", "must have the value '1'"},
        // undeclared elements and attributes
        {"<Many><C/></Many>", XdrErrorKind::UnexpectedElement, "C", "'C' is not expected in element 'Many'"},
        {"<Mixed><B/></Mixed>", XdrErrorKind::UnexpectedElement, "B", "element 'Mixed'"},
        {"<Seq><A/><Zed/></Seq>", XdrErrorKind::UnexpectedElement, "Zed", "'Zed'"},
        {"<Leaf kind='red'><A/></Leaf>", XdrErrorKind::ElementNotAllowed, "A", "'Leaf' may not contain element 'A'"},
        {"<Number>1<A/></Number>", XdrErrorKind::ElementNotAllowed, "A", "'Number'"},
        {"<Open><A/><Zed/></Open>", XdrErrorKind::UndeclaredElement, "Zed", "'Zed' is not declared in the schema"},
        {"<Seq><A/><x:B xmlns:x='urn:elsewhere'/></Seq>", XdrErrorKind::UnexpectedElement, "B", "'x:B'"},
        {"<Leaf kind='red' color='x'/>", XdrErrorKind::UndeclaredAttribute, "Leaf",
         "'color' is not allowed on element 'Leaf'"},
        {"<Leaf kind='red' o:other='x'/>", XdrErrorKind::UndeclaredAttribute, "Leaf", "'o:other'"},
        {"<Open t:undeclared='1' xmlns:t='x-schema:Test.xml'><A/></Open>", XdrErrorKind::UndeclaredAttribute, "Open",
         "'t:undeclared'"},
        // text where none may stand
        {"<Seq>hello<A/></Seq>", XdrErrorKind::TextNotAllowed, "Seq", "'Seq' may not contain text"},
        {"<Seq><A>x</A></Seq>", XdrErrorKind::TextNotAllowed, "A", "'A'"},
        {"<Seq><A/><![CDATA[data]]></Seq>", XdrErrorKind::TextNotAllowed, "Seq", "'Seq'"},
        // the first failure in document order wins: the child's attribute comes before the misplaced A
        {"<Seq><A/><B bad='1'/><A/></Seq>", XdrErrorKind::UndeclaredAttribute, "B", "'bad'"},
        {"<Seq><C/><Leaf/></Seq>", XdrErrorKind::UnexpectedElement, "C", "'C'"},
    };
    for (const Case& c : cases) {
        XmlDoc document = ParseXml(InRoot(c.fragment));
        // Declared after the document, so the validator is destroyed before the tree it has
        // examined.
        XdrValidator validator(cache_);
        EXPECT_FALSE(validator.Validate(document.get())) << c.fragment;
        const XdrValidationError& error = validator.Error();
        EXPECT_EQ(error.kind, c.kind) << c.fragment << ": " << error.reason;
        // Fatal, because the next check reads through this pointer.
        ASSERT_NE(error.node, nullptr) << c.fragment;
        // libxml2 keeps the local name in name and the prefix elsewhere, so a failing x:B is
        // compared as "B" while the reason text still says 'x:B'.
        EXPECT_STREQ(reinterpret_cast<const char*>(error.node->name), c.node) << c.fragment << ": " << error.reason;
        // Only a part of the reason is compared, so its other wording can change without breaking
        // the case.
        EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos) << c.fragment << ": " << error.reason;
    }
}

TEST_F(XdrValidatorTest, DocumentsOutsideTheCache)
{
    // The outcome turns on the namespace and on where the element stands. 'urn:elsewhere' is left
    // unchecked, whereas 'x-schema:Missing.xml' is a schema namespace and fails with NoSchema,
    // even below a plain root. The same missing namespace passes inside Open, whose open content
    // admits foreign elements.
    struct Case {
        const char* document;
        bool valid;
        XdrErrorKind kind;
    } cases[] = {
        // nothing to check: no namespace, or one that is no schema namespace
        {"<Plain><Any/></Plain>", true, XdrErrorKind::None},
        {"<Plain xmlns='urn:elsewhere'/>", true, XdrErrorKind::None},
        // a schema document inside a plain one is checked
        {"<Plain><Seq xmlns='x-schema:Test.xml'><A/></Seq></Plain>", true, XdrErrorKind::None},
        {"<Plain><Seq xmlns='x-schema:Test.xml'><B/></Seq></Plain>", false, XdrErrorKind::UnexpectedElement},
        {"<Missing xmlns='x-schema:Missing.xml'/>", false, XdrErrorKind::NoSchema},
        {"<Plain><Missing xmlns='x-schema:Missing.xml'/></Plain>", false, XdrErrorKind::NoSchema},
        {"<Nope xmlns='x-schema:Test.xml'/>", false, XdrErrorKind::UndeclaredElement},
        // a schema namespace without schema inside open content is taken as it is
        {"<Open xmlns='x-schema:Test.xml'><A/><m:X xmlns:m='x-schema:Missing.xml'/></Open>", true, XdrErrorKind::None},
    };
    for (const Case& c : cases) {
        XmlDoc document = ParseXml(c.document);
        XdrValidator validator(cache_);
        EXPECT_EQ(validator.Validate(document.get()), c.valid) << c.document << ": " << validator.Error().reason;
        // Checked for valid documents too, whose kind has to be None.
        EXPECT_EQ(validator.Error().kind, c.kind) << c.document;
    }
}

// A reference to an absent schema is no obstacle when the schema is added, but it makes validation
// fail once the document needs the referred declaration.
TEST_F(XdrValidatorTest, ReferencesToAMissingSchemaFail)
{
    // A separate cache, because the fixture's own already holds both schemas.
    XdrSchemaCache partial;
    ASSERT_TRUE(partial.AddText("x-schema:Test.xml", kTestSchema).Added());
    // The second fragment never mentions the other schema. It fails because Leaf declares o:mark,
    // so the declaration has to be looked up even though the attribute is absent from the
    // document.
    struct Case {
        const char* fragment;
        const char* reasonPart;
    } cases[] = {
        {"<o:Thing/>", "'x-schema:Other.xml' of element 'o:Thing' is not in the schema cache"},
        {"<Leaf kind='red'/>", "'x-schema:Other.xml'"},  // the o:mark attribute of Leaf
    };
    for (const Case& c : cases) {
        XmlDoc document = ParseXml(InRoot(c.fragment));
        XdrValidator validator(partial);
        EXPECT_FALSE(validator.Validate(document.get())) << c.fragment;
        EXPECT_EQ(validator.Error().kind, XdrErrorKind::NoSchema) << c.fragment;
        EXPECT_NE(validator.Error().reason.find(c.reasonPart), std::string::npos) << validator.Error().reason;
    }
}

TEST_F(XdrValidatorTest, MissingSchemaNamesWhyItWasUnusable)
{
    // The text is refused, yet the cache keeps the reason for this namespace. The validator below
    // can therefore say why the schema is unusable instead of only that it is absent.
    EXPECT_EQ(cache_.AddText("x-schema:Broken.xml", "<Schema/>").status, XdrSchemaCache::AddStatus::Unusable);
    XmlDoc document = ParseXml("<Broken xmlns='x-schema:Broken.xml'/>");
    XdrValidator validator(cache_);
    EXPECT_FALSE(validator.Validate(document.get()));
    EXPECT_NE(validator.Error().reason.find("could not be used: "), std::string::npos) << validator.Error().reason;
}

// Validation completes the tree in place: absent attributes with a declared default are added, and
// given ones keep their values.
TEST_F(XdrValidatorTest, DeclaredDefaultsAreAddedToTheDocument)
{
    // The first Leaf leaves out size, o:mark and global. The second gives size and o:mark itself,
    // so 3 and "given" must survive where 7 and "m" would otherwise be filled in.
    XmlDoc document = ParseXml(InRoot("<Leaf kind='red'/><Leaf kind='green' size='3' o:mark='given'/>"));
    XdrValidator validator(cache_);
    ASSERT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
    xmlNodePtr first = FindElement(document.get(), "Leaf");
    // Fatal, since the sibling lookup and the checks below work from this node.
    ASSERT_NE(first, nullptr);
    xmlNodePtr second = xmlNextElementSibling(first);
    EXPECT_EQ(AttributeOf(first, "size"), "7");
    EXPECT_EQ(AttributeOf(first, "mark", "x-schema:Other.xml"), "m");
    EXPECT_EQ(AttributeOf(first, "global"), "1");  // required with a default: the fixed value
    EXPECT_EQ(AttributeOf(second, "size"), "3");
    EXPECT_EQ(AttributeOf(second, "mark", "x-schema:Other.xml"), "given");
    // The default of another schema's attribute is written with the prefix in scope.
    xmlBufferPtr buffer = xmlBufferCreate();
    // Dumps only the first Leaf. The prefix o is declared on Root, so its declaration lies outside
    // this text, and the check looks just for the prefixed attribute.
    xmlNodeDump(buffer, document.get(), first, 0, 0);
    // xmlBufferContent points into the buffer, so the text is copied before the buffer is freed.
    std::string written(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    EXPECT_NE(written.find("o:mark=\"m\""), std::string::npos) << written;
}

TEST_F(XdrValidatorTest, DefaultOfAnotherSchemaDeclaresItsNamespaceWhenNoneIsInScope)
{
    // No prefix is bound to the other schema here, so adding mark forces the validator to declare
    // that namespace itself. Looking the attribute up by URI keeps the check independent of the
    // prefix it picks.
    XmlDoc document = ParseXml("<Leaf xmlns='x-schema:Test.xml' kind='red'/>");
    XdrValidator validator(cache_);
    ASSERT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
    xmlNodePtr leaf = xmlDocGetRootElement(document.get());
    EXPECT_EQ(AttributeOf(leaf, "mark", "x-schema:Other.xml"), "m");
    // Validating the completed document again finds it valid and adds nothing twice.
    XdrValidator again(cache_);
    // The second run meets the attributes that the first one added. They must count as ordinary
    // given attributes, including global, whose added value 1 has to match its fixed value.
    EXPECT_TRUE(again.Validate(document.get())) << again.Error().reason;
    int attributes = 0;
    // libxml2 keeps namespace declarations in a separate list, so the declaration added for mark
    // doesn't raise this count above 4.
    for (xmlAttrPtr attribute = leaf->properties; attribute; attribute = attribute->next) ++attributes;
    EXPECT_EQ(attributes, 4);  // kind, size, mark, global
}

TEST_F(XdrValidatorTest, UsedNamespacesInOrderOfFirstUse)
{
    // Root brings in the test schema first, and the first Thing, inside Open, brings in the other
    // one. The second Thing comes from a namespace already listed and must not add it again.
    XmlDoc document = ParseXml(InRoot("<Open><A/><o:Thing/></Open><o:Thing/>"));
    XdrValidator validator(cache_);
    ASSERT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
    EXPECT_EQ(validator.UsedNamespaces(), (std::vector<std::string>{"x-schema:Test.xml", "x-schema:Other.xml"}));

    // The same validator is used once more, so an empty list shows that a new Validate call drops
    // the namespaces of the previous document.
    XmlDoc plain = ParseXml("<Plain/>");
    EXPECT_TRUE(validator.Validate(plain.get()));
    EXPECT_TRUE(validator.UsedNamespaces().empty());
}

TEST_F(XdrValidatorTest, FailureReportsTheLineOfTheNode)
{
    XmlDoc document = ParseXml(
        "<Root xmlns='x-schema:Test.xml'>\n"
        "  <Seq>\n"
        "    <A/>\n"
        "    <C/><A/>\n"
        "  </Seq>\n"
        "</Root>\n");
    XdrValidator validator(cache_);
    ASSERT_FALSE(validator.Validate(document.get()));
    EXPECT_EQ(validator.Error().line, 4);
}

// A validator works with the schemas that the cache held when it was constructed, so later changes
// to the cache don't reach it.
TEST_F(XdrValidatorTest, ValidatorKeepsTheSchemasItStartedWith)
{
    XdrValidator validator(cache_);
    // Must come after the first validator is built and before the second. The same document then
    // passes with the one and fails with NoSchema in the other.
    cache_.Clear();
    XmlDoc document = ParseXml(InRoot("<Seq><A/></Seq>"));
    EXPECT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
    XdrValidator emptied(cache_);
    EXPECT_FALSE(emptied.Validate(document.get()));
    EXPECT_EQ(emptied.Error().kind, XdrErrorKind::NoSchema);
}

TEST_F(XdrValidatorTest, LongRunsOfChildrenAreMatched)
{
    // Makes 5000 B elements run through the unbounded B of Seq before the closing C, so the
    // matcher has to leave a long repetition and still find the group behind it.
    std::string fragment = "<Seq><A/>";
    for (int i = 0; i < 5000; ++i) fragment += "<B/>";
    std::string many = "<Many>";
    // Every third element, starting with the first, is a B and the rest are A, which gives 667 B
    // and 1333 A. Many accepts that mixture because order="many" sets neither order nor count.
    for (int i = 0; i < 2000; ++i) many += i % 3 ? "<A/>" : "<B/>";
    XmlDoc document = ParseXml(InRoot(fragment + "<C/></Seq>" + many + "</Many>"));
    XdrValidator validator(cache_);
    EXPECT_TRUE(validator.Validate(document.get())) << validator.Error().reason;
}

// Covers the three model forms many, repeated group and repeated element with about 300000
// children each, both for valid lists and for failures at the very end.
TEST_F(XdrValidatorTest, HugeChildListsAreMatchedInOnePass)
{
    // Hundreds of thousands of children (a document of a few megabytes) that every model form
    // must take in one pass over them; one pass per child would not end in any useful time.
    constexpr int kPairs = 150000;
    std::string pairs, run;
    // The comma joins both appends into one loop body. It yields 300000 children in pairs and
    // 150000 in run, which is why the Seq case uses run twice.
    for (int i = 0; i < kPairs; ++i) pairs += "<A/><B/>", run += "<B/>";
    // The failing cases put their mistake after the last pair, so the whole list has to be matched
    // before it shows. In Pairs the extra A opens another round of the group, and the end of the
    // element then finds its B missing.
    struct Case {
        std::string fragment;
        XdrErrorKind kind;
        const char* reasonPart;
    } cases[] = {
        {"<Many>" + pairs + "</Many>", XdrErrorKind::None, ""},
        {"<Pairs>" + pairs + "</Pairs>", XdrErrorKind::None, ""},
        {"<Seq><A/>" + run + run + "<C/></Seq>", XdrErrorKind::None, ""},
        {"<Many>" + pairs + "<C/></Many>", XdrErrorKind::UnexpectedElement, "Expecting: A, B"},
        {"<Pairs>" + pairs + "<A/></Pairs>", XdrErrorKind::IncompleteContent, "Expecting: B"},
    };
    for (const Case& c : cases) {
        XmlDoc document = ParseXml(InRoot(c.fragment));
        XdrValidator validator(cache_);
        // The expected verdict is derived from the kind, with None meaning valid. The message
        // gives only the reason, because a fragment is more than a million characters long.
        EXPECT_EQ(validator.Validate(document.get()), c.kind == XdrErrorKind::None) << validator.Error().reason;
        EXPECT_EQ(validator.Error().kind, c.kind);
        // Searching for an empty text gives position 0, so the valid cases pass this check
        // whatever the reason holds.
        EXPECT_NE(validator.Error().reason.find(c.reasonPart), std::string::npos) << validator.Error().reason;
    }
}

// Four threads build validators from one cache while one of them also adds schemas to it.
// Documents and validators are local to each round, so the cache is the only validation state they
// share.
TEST_F(XdrValidatorTest, ThreadsValidateWithOneCache)
{
    std::vector<std::thread> threads;
    // One counter per thread. Each thread writes only its own element, so the counters need no
    // lock, which would not hold for a vector of bool with its packed bits.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index t is captured by value because the loop changes it while earlier threads still
        // run. The vector is captured by reference and must outlive the threads.
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < 50; ++i) {
                XmlDoc good = ParseXml(InRoot("<Seq><A/><B/></Seq><Leaf kind='red'/>"));
                XmlDoc bad = ParseXml(InRoot("<Seq><B/></Seq>"));
                XdrValidator validator(cache_);
                // Counts a round at most once, either because the good document failed or because
                // the bad one, whose Seq starts with B, passed.
                if (!validator.Validate(good.get()) || validator.Validate(bad.get())) ++failures[t];
                // Thread 0 adds a schema in rounds 0, 10, 20, 30 and 40, each under a new name, so
                // the cache grows while the others read it.
                if (t == 0 && i % 10 == 0) cache_.AddText("x-schema:Extra" + std::to_string(i) + ".xml", kOtherSchema);
            }
        });
    }
    // Joining comes before the counters are read, and a thread object destroyed while still
    // joinable would end the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
