/*
 * Exercises XdrSchemaCache, which maps x-schema: namespaces to parsed schemas fed to it as text,
 * as single files or as whole folders. Schemas are put together from small text helpers, and files
 * go into temporary folders. An add reports Added, AlreadyPresent or Unusable, and the tests then
 * look into the cache to see that its content agrees with that report. The rules under test are
 * that the first usable schema of a namespace stays until it is removed, that a bad schema is
 * refused with a reason, and that folders are read in path order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/xml/XdrSchemaCache.h"
#include "tests/platform/xml/XdrTestSupport.h"

namespace {

// The closing tag is left off so that a case can cut the schema short. The dt prefix is bound
// here, which the dt:type and dt:values attributes in the bodies depend on.
constexpr char kSchemaHead[] =
    "<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>";

std::string SchemaWith(const std::string& body)
{
    return kSchemaHead + body + "</Schema>";
}

// A schema whose document element is named after a marker, to tell two files of one name apart.
std::string MarkedSchema(const std::string& marker)
{
    return SchemaWith("<ElementType name='" + marker + "' content='empty'/>");
}

}  // namespace

TEST(XdrSchemaCache, NamespaceIsTheFileNameAfterThePrefix)
{
    EXPECT_EQ(XdrSchemaCache::NamespaceOf("/frame/schemas/FDTDataTypesSchema.xml"), "x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(XdrSchemaCache::NamespaceOf("a.XML"), "x-schema:a.XML");
    // A path ending in a slash has an empty file name, which leaves the bare prefix.
    EXPECT_EQ(XdrSchemaCache::NamespaceOf("dir/sub/"), "x-schema:");
}

TEST(XdrSchemaCache, MalformedSchemasAreUnusableNeverFatal)
{
    // The rows go from text that is no XML, through a wrong document element, to schemas that
    // parse but break a rule. References are checked as well as syntax: an element type naming 'B'
    // fails if no ElementType 'B' exists. Defaults must fit their own type, so 300 is refused for
    // a ui1, which ends at 255. The reasonPart is only a fragment, so the wording around it may
    // change.
    struct Case {
        const char* name;
        std::string text;
        const char* reasonPart;
    } cases[] = {
        {"empty text", "", "no well-formed XML"},
        {"not XML", "this is no schema", "no well-formed XML"},
        {"truncated", std::string(kSchemaHead) + "<ElementType name='A'", "no well-formed XML"},
        {"other document element", "<Schema/>", "not an XDR Schema"},
        {"document type", "<!DOCTYPE Schema [<!ENTITY e 'x'>]>" + SchemaWith(""), "DOCTYPE"},
        {"unknown data type", SchemaWith("<AttributeType name='a' dt:type='integer'/>"), "unknown data type 'integer'"},
        {"enumeration without values", SchemaWith("<AttributeType name='a' dt:type='enumeration'/>"), "dt:values"},
        {"default outside enumeration",
         SchemaWith("<AttributeType name='a' dt:type='enumeration' dt:values='x y' default='z'/>"), "default"},
        {"default of wrong type", SchemaWith("<AttributeType name='a' dt:type='ui1' default='300'/>"), "'ui1'"},
        {"required neither yes nor no", SchemaWith("<AttributeType name='a' required='true'/>"), "yes or no"},
        {"attribute type without name", SchemaWith("<AttributeType dt:type='string'/>"), "without name"},
        {"element type twice", SchemaWith("<ElementType name='A'/><ElementType name='A'/>"), "declared twice"},
        {"attribute type twice", SchemaWith("<AttributeType name='a'/><AttributeType name='a'/>"), "declared twice"},
        {"undeclared element reference",
         SchemaWith("<ElementType name='A' content='eltOnly'><element type='B'/></ElementType>"), "'B'"},
        {"undeclared attribute reference", SchemaWith("<ElementType name='A'><attribute type='b'/></ElementType>"),
         "'b' is not declared"},
        {"attribute named twice",
         SchemaWith("<AttributeType name='b'/><ElementType name='A'><attribute type='b'/><attribute type='b'/>"
                    "</ElementType>"),
         "named twice"},
        {"unbound prefix", SchemaWith("<ElementType name='A' content='eltOnly'><element type='q:B'/></ElementType>"),
         "prefix"},
        {"unknown content", SchemaWith("<ElementType name='A' content='textonly'/>"), "content must be"},
        {"unknown model", SchemaWith("<ElementType name='A' model='shut'/>"), "model must be"},
        {"unknown order", SchemaWith("<ElementType name='A' content='eltOnly' order='all'/>"), "order must be"},
        {"mixed content in sequence", SchemaWith("<ElementType name='A' content='mixed' order='seq'/>"), "order many"},
        {"empty content with open model", SchemaWith("<ElementType name='A' content='empty' model='open'/>"),
         "open model"},
        {"children of empty content",
         SchemaWith("<ElementType name='B'/><ElementType name='A' content='empty'><element type='B'/></ElementType>"),
         "cannot hold elements"},
        {"minOccurs 2",
         SchemaWith("<ElementType name='B'/><ElementType name='A' content='eltOnly'><element type='B' minOccurs='2'/>"
                    "</ElementType>"),
         "minOccurs"},
        {"maxOccurs 5",
         SchemaWith("<ElementType name='B'/><ElementType name='A' content='eltOnly'><element type='B' maxOccurs='5'/>"
                    "</ElementType>"),
         "maxOccurs"},
        {"unknown schema element", SchemaWith("<Element name='A'/>"), "unknown schema element 'Element'"},
        {"unknown element inside element type", SchemaWith("<ElementType name='A'><sequence/></ElementType>"),
         "unexpected 'sequence'"},
    };
    for (const Case& c : cases) {
        // A new cache for each row, because they all use the same namespace and a reason kept from
        // one row could hide a missing one in the next.
        XdrSchemaCache cache;
        XdrSchemaCache::AddResult result = cache.AddText("x-schema:Bad.xml", c.text);
        EXPECT_EQ(result.status, XdrSchemaCache::AddStatus::Unusable) << c.name;
        EXPECT_NE(result.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << result.reason;
        // The reason is returned and also remembered under the namespace, so it can still be asked
        // for later, while Contains goes on answering no.
        EXPECT_EQ(cache.UnusableReason("x-schema:Bad.xml"), result.reason) << c.name;
        EXPECT_FALSE(cache.Contains("x-schema:Bad.xml")) << c.name;
    }
}

TEST(XdrSchemaCache, DeeplyNestedGroupsAreRefused)
{
    // The groups are balanced and 'B' is declared, so depth is the only thing left to object to.
    // Nesting has to be bounded and end in a reason like any other fault.
    std::string groups;
    for (int i = 0; i < 100; ++i) groups += "<group>";
    groups += "<element type='B'/>";
    for (int i = 0; i < 100; ++i) groups += "</group>";
    XdrSchemaCache cache;
    XdrSchemaCache::AddResult result = cache.AddText(
        "x-schema:Deep.xml",
        SchemaWith("<ElementType name='B'/><ElementType name='A' content='eltOnly'>" + groups + "</ElementType>"));
    EXPECT_EQ(result.status, XdrSchemaCache::AddStatus::Unusable);
    EXPECT_NE(result.reason.find("too deeply"), std::string::npos) << result.reason;
}

TEST(XdrSchemaCache, SchemaReasonNamesTheLine)
{
    XdrSchemaCache cache;
    XdrSchemaCache::AddResult result =
        cache.AddText("x-schema:Bad.xml", SchemaWith("\n\n<AttributeType name='a' dt:type='x'/>"));
    EXPECT_EQ(result.reason.rfind("line 3: ", 0), 0u) << result.reason;
}

TEST(XdrSchemaCache, FirstSchemaOfANamespaceStays)
{
    XdrSchemaCache cache;
    EXPECT_EQ(cache.AddText("x-schema:S.xml", MarkedSchema("First")).status, XdrSchemaCache::AddStatus::Added);
    EXPECT_EQ(cache.AddText("x-schema:S.xml", MarkedSchema("Second")).status,
              XdrSchemaCache::AddStatus::AlreadyPresent);
    // Text that is not XML still gives AlreadyPresent and not Unusable, so a taken namespace is
    // noticed before the text is judged.
    EXPECT_EQ(cache.AddText("x-schema:S.xml", "not even XML").status, XdrSchemaCache::AddStatus::AlreadyPresent);
    // Stops the test if nothing is found, since the next line dereferences the result.
    ASSERT_TRUE(cache.Find("x-schema:S.xml"));
    EXPECT_TRUE(cache.Find("x-schema:S.xml")->FindElementType("First"));
    EXPECT_EQ(cache.Size(), 1u);
    // Removing frees the namespace, so the second call finds nothing and the schema refused before
    // can now be added.
    EXPECT_TRUE(cache.Remove("x-schema:S.xml"));
    EXPECT_FALSE(cache.Remove("x-schema:S.xml"));
    EXPECT_EQ(cache.AddText("x-schema:S.xml", MarkedSchema("Second")).status, XdrSchemaCache::AddStatus::Added);
}

TEST(XdrSchemaCache, FolderAndSubfoldersBySortedPath)
{
    // Holds files that count and files that must be passed over. The extension matches in either
    // case, so a.XML is taken, while b.xsd and notes.txt are not. Names starting with a dot are
    // skipped, for files and for whole folders.
    frametest::TempFolder folder;
    WriteFile(folder, "a.XML", MarkedSchema("A"));
    WriteFile(folder, ".hidden.xml", MarkedSchema("Hidden"));
    WriteFile(folder, "b.xsd", MarkedSchema("B"));
    WriteFile(folder, "notes.txt", "text");
    WriteFile(folder, "sub/c.xml", MarkedSchema("C"));
    WriteFile(folder, ".dot/d.xml", MarkedSchema("D"));
    WriteFile(folder, "m/same.xml", MarkedSchema("FromM"));
    WriteFile(folder, "n/same.xml", MarkedSchema("FromN"));
    WriteFile(folder, "broken.xml", "<Schema/>");
    WriteFile(folder, "fixed/broken.xml", MarkedSchema("Repaired"));
    // A directory whose name ends in .xml must not be taken for a schema file.
    std::filesystem::create_directories(folder.File("folder.xml"));

    XdrSchemaCache cache;
    XdrSchemaCache::FolderResult result = cache.AddFolder(folder.Path());
    // Namespaces come sorted by name, whereas result.added below keeps the order of entry. That is
    // path order, so m/same.xml precedes sub/c.xml and same.xml is listed before c.xml.
    EXPECT_EQ(cache.Namespaces(), (std::vector<std::string>{"x-schema:a.XML", "x-schema:broken.xml", "x-schema:c.xml",
                                                            "x-schema:same.xml"}));
    EXPECT_EQ(result.added, (std::vector<std::string>{"x-schema:a.XML", "x-schema:broken.xml", "x-schema:same.xml",
                                                      "x-schema:c.xml"}));
    // The first file of a name in sorted path order is the one entered.
    EXPECT_TRUE(cache.Find("x-schema:same.xml")->FindElementType("FromM"));
    // An unusable file does not hold its name: the next file of that name is entered.
    ASSERT_EQ(result.unusable.size(), 1u);
    EXPECT_EQ(result.unusable[0].path, folder.File("broken.xml"));
    EXPECT_TRUE(cache.Find("x-schema:broken.xml")->FindElementType("Repaired"));
    // The present list holds paths, not namespaces, so it tells which of the two files named
    // same.xml was passed over.
    EXPECT_EQ(result.present, (std::vector<std::string>{folder.File("n/same.xml")}));

    // Adding the folder again adds nothing and parses nothing that is already present.
    XdrSchemaCache::FolderResult again = cache.AddFolder(folder.Path());
    EXPECT_TRUE(again.added.empty());
    // All six candidate files count as present: a.XML, both broken.xml, both same.xml and c.xml.
    // The unusable broken.xml is among them because fixed/broken.xml now holds its namespace,
    // which is also why nothing is reported as unusable this time.
    EXPECT_EQ(again.present.size(), 6u);
    EXPECT_TRUE(again.unusable.empty());
}

// A schema file read once serves every cache made later; a file changed since is read again.
TEST(XdrSchemaCache, ANewCacheGetsTheSchemaFileAsItIsNow)
{
    frametest::TempFolder folder;
    const std::string file = WriteFile(folder, "S.xml", MarkedSchema("First"));
    // The second round uses a new cache on an unchanged file and must give the same schema,
    // whether or not the file is parsed again.
    for (const char* expected : {"First", "First"}) {
        XdrSchemaCache cache;
        ASSERT_TRUE(cache.AddFile("x-schema:S.xml", file).Added());
        EXPECT_TRUE(cache.Find("x-schema:S.xml")->FindElementType(expected));
    }
    // The longer marker changes the size of the file, so the two versions differ in more than
    // their time of writing, which may be nearly the same here.
    WriteFile(folder, "S.xml", MarkedSchema("SecondAndLonger"));
    XdrSchemaCache changed;
    ASSERT_TRUE(changed.AddFile("x-schema:S.xml", file).Added());
    EXPECT_TRUE(changed.Find("x-schema:S.xml")->FindElementType("SecondAndLonger"));
    // A good schema read earlier from this path must not stand in for content that has since
    // become unusable.
    WriteFile(folder, "S.xml", "<Schema/>");
    XdrSchemaCache broken;
    EXPECT_EQ(broken.AddFile("x-schema:S.xml", file).status, XdrSchemaCache::AddStatus::Unusable);
}

TEST(XdrSchemaCache, FolderWithoutRecursion)
{
    frametest::TempFolder folder;
    WriteFile(folder, "top.xml", MarkedSchema("Top"));
    WriteFile(folder, "sub/below.xml", MarkedSchema("Below"));
    XdrSchemaCache cache;
    // Passing false keeps to the top folder; the calls without this argument also go into
    // subfolders.
    XdrSchemaCache::FolderResult result = cache.AddFolder(folder.Path(), false);
    EXPECT_EQ(result.added, (std::vector<std::string>{"x-schema:top.xml"}));
}

TEST(XdrSchemaCache, FoldersThatCannotBeReadAddNothing)
{
    XdrSchemaCache cache;
    // A missing folder gives an empty result and no exception.
    EXPECT_TRUE(cache.AddFolder("/nonexistent/folder/for/xdr").added.empty());
    frametest::TempFolder folder;
    std::string file = WriteFile(folder, "plain.xml", MarkedSchema("P"));
    EXPECT_TRUE(cache.AddFolder(file).added.empty());  // a file is no folder
    // A single file that cannot be read is reported as Unusable, the same status as for bad
    // content.
    EXPECT_EQ(cache.AddFile("x-schema:gone.xml", folder.File("gone.xml")).status, XdrSchemaCache::AddStatus::Unusable);
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(XdrSchemaCache, LinkedFoldersAreNotFollowed)
{
    frametest::TempFolder folder;
    WriteFile(folder, "sub/inner.xml", MarkedSchema("Inner"));
    // The link points back to the top folder, so following it would lead round in a circle.
    std::filesystem::create_directory_symlink(folder.Path(), folder.File("sub/loop"));
    XdrSchemaCache cache;
    XdrSchemaCache::FolderResult result = cache.AddFolder(folder.Path());
    EXPECT_EQ(result.added, (std::vector<std::string>{"x-schema:inner.xml"}));
    // Checking added alone would not be enough: through the link inner.xml would turn up a second
    // time, and since its namespace is taken it would be listed here.
    EXPECT_TRUE(result.present.empty());
}

TEST(XdrSchemaCache, SnapshotIsUntouchedByLaterChanges)
{
    XdrSchemaCache cache;
    cache.AddText("x-schema:S.xml", MarkedSchema("S"));
    // The snapshot is a shared pointer to constant data, so its holder can go on reading it
    // however the cache changes.
    std::shared_ptr<const XdrSchemaCache::Schemas> snapshot = cache.Snapshot();
    cache.Clear();
    cache.AddText("x-schema:T.xml", MarkedSchema("T"));
    // The snapshot still holds S alone, neither emptied by Clear nor joined by T. Changes to the
    // cache must therefore not be made in the map that was handed out.
    EXPECT_EQ(snapshot->size(), 1u);
    EXPECT_TRUE(snapshot->count("x-schema:S.xml"));
    EXPECT_EQ(cache.Namespaces(), (std::vector<std::string>{"x-schema:T.xml"}));
}
