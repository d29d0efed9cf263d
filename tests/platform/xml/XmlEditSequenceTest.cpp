// Long random sequences of edits with many handles alive: whatever happens, the document's
// text loads again with the same names and namespaces, and every handle stays usable.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

namespace {

// Names, namespaces and values of a tree; adjacent text nodes count as one, as they load.
std::wstring Names(const XmlNode& root)
{
    std::wstring out;
    // The leading `.` adds the starting node itself, so a difference in the root's own name shows
    // too. Text nodes are not selected; their content is written with their parent below.
    for (const XmlNode& n : root.selectNodes(L".|.//*|.//@*|.//comment()|.//pi()")) {
        out += n.nodeName() + L"{" + n.namespaceURI() + L"}=";
        // An element's text() would join the text of its descendants as well and hide which
        // element holds which part, so elements add just their direct text in the loop below.
        if (n.nodeType() != NODE_ELEMENT) out += n.text();
        // Direct text and CDATA run together without a mark between them: `<a>x<b>y</b>z</a>`
        // gives `a{}=xz b{}=y `. Two adjacent text nodes therefore compare equal to the single one
        // they load as.
        for (const XmlNode& c : n.childNodes())
            if (c.nodeType() == NODE_TEXT || c.nodeType() == NODE_CDATA_SECTION) out += c.text();
        out += L' ';
    }
    return out;
}

// A prefix given without URI and never declared where the node stands: its text cannot load
// on its own, by design (the name is kept as given).
bool HasUnboundPrefix(const XmlNode& root)
{
    // Declarations such as xmlns:fdt have a prefix too, but carry the xmlns namespace URI, so they
    // do not count as unbound.
    for (const XmlNode& n : root.selectNodes(L".//*|.//@*|."))
        if (!n.prefix().empty() && n.namespaceURI().empty()) return true;
    return false;
}

// The text loads again with the same names, or fails only for a prefix left unbound.
void ExpectLoadsAgain(const XmlNode& node)
{
    XmlDocument again = XmlDocument::Create();
    bool loaded = again.loadXML(node.xml().c_str());
    // An unbound prefix permits the undeclared-prefix error but does not demand it. Any other
    // parse error still fails, and the names are not compared in this case.
    if (HasUnboundPrefix(node)) {
        EXPECT_TRUE(loaded || again.parseError().errorCode == XML_E_UNDECLAREDPREFIX) << again.parseError().reason;
        return;
    }
    // ASSERT leaves this function at once, so the comparison below does not run on a document that
    // failed to load.
    ASSERT_TRUE(loaded) << again.parseError().reason << "\n" << node.xml();
    // Both sides must start at the same kind of node: comparing a document with an element would
    // differ by the `#document` entry that Names writes first.
    XmlNode loadedRoot = node.nodeType() == NODE_DOCUMENT ? XmlNode(again) : again.documentElement();
    EXPECT_EQ(Names(loadedRoot), Names(node)) << node.xml();
}

// In the tree, names may be tested natively by namespace; out of it they are compared as
// written. Both must select the same nodes.
void ExpectSameSelectionsInAndOutOfTheTree(const XmlNode& root)
{
    static const wchar_t* selections[] = {L".//*", L".//fdt:*", L".//BusInformation", L".//Plain", L".//q:Odd",
                                          L".//fdt:New", L".//Typed", L".//fdt:DtmDeviceType", L"./*[0]"};
    // The deep copy has no parent, which puts it outside the tree while its content stays equal.
    // The selections start at `.` so that they mean the same from both roots.
    XmlNode copy = root.cloneNode(true);
    for (const wchar_t* selection : selections) {
        std::wstring inTree;
        std::wstring outOfTree;
        for (const XmlNode& n : root.selectNodes(selection)) inTree += n.nodeName() + L"{" + n.namespaceURI() + L"} ";
        for (const XmlNode& n : copy.selectNodes(selection)) outOfTree += n.nodeName() + L"{" + n.namespaceURI() + L"} ";
        // The joined strings compare count and order of the selected nodes as well as their names;
        // two nodes with equal name and namespace cannot be told apart here.
        EXPECT_EQ(inTree, outOfTree) << WideToUtf8(selection);
    }
}

// Owns two documents and a growing pool of handles, and applies one random edit per Step. Handles
// may refer to nodes in a tree, to detached ones or to the same node several times. All choices
// come from one generator, so a seed replays its sequence with the same standard library.
class EditSequence {
public:
    explicit EditSequence(unsigned seed) : random_(seed)
    {
        documents_.push_back(Load(kParameters));
        documents_.push_back(Load(kInformation, kFdtNamespaces));
    }

    void Step()
    {
        using Edit = void (EditSequence::*)();
        // Select stands twice among the twelve entries, a chance of 1 in 6 per step, which helps
        // to refill the pool that Drop empties.
        static const Edit edits[] = {
            &EditSequence::Select,    &EditSequence::Select,      &EditSequence::Remove, &EditSequence::Append,
            &EditSequence::Insert,    &EditSequence::Clone,       &EditSequence::Create, &EditSequence::SetText,
            &EditSequence::Attribute, &EditSequence::Declaration, &EditSequence::Drop,   &EditSequence::Replace,
        };
        // E_POINTER is not among the accepted errors, so each edit has to test its handles for
        // null before using them.
        try {
            (this->*edits[Pick(std::size(edits))])();
        } catch (const _com_error& e) {
            // Refused edits (a node into itself, a second root, ...) are part of the game.
            EXPECT_TRUE(e.Error() == E_FAIL || e.Error() == E_INVALIDARG) << std::hex << e.Error();
        }
    }

    void Check()
    {
        // Remove can take away the root element; such a document has no element to load and is
        // skipped.
        for (XmlDocument& doc : documents_)
            if (doc.documentElement()) {
                ExpectLoadsAgain(doc);
                ExpectSameSelectionsInAndOutOfTheTree(doc.documentElement());
            }
        for (const XmlNode& n : handles_) {
            EXPECT_FALSE(n.nodeName().empty());
            // Detached elements are included: their text must load without the ancestors that once
            // declared their prefixes.
            if (n.nodeType() == NODE_ELEMENT) ExpectLoadsAgain(n);
        }
    }

private:
    // The range is inclusive, so Pick(3) gives 0, 1 or 2. n must be at least 1, since n - 1 would
    // wrap around for 0.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    XmlDocument& AnyDocument() { return documents_[Pick(documents_.size())]; }
    XmlNode AnyHandle() { return handles_.empty() ? XmlNode() : handles_[Pick(handles_.size())]; }
    XmlNode AnyElement()
    {
        // Handles can be attributes, text or null, so it tries four times and then falls back to a
        // document's root. That root may be missing, so the result can still be null.
        for (int tries = 0; tries < 4; ++tries) {
            XmlNode n = AnyHandle();
            if (n && n.nodeType() == NODE_ELEMENT) return n;
        }
        return AnyDocument().documentElement();
    }

    void Select()
    {
        static const wchar_t* selections[] = {L"//*", L"//@*", L"//text()", L"//fdt:*", L"//*[@id]", L"/*/*"};
        XmlNodeList found = AnyDocument().selectNodes(selections[Pick(std::size(selections))]);
        for (const XmlNode& n : found)
            if (Pick(3) == 0) handles_.push_back(n);
    }
    void Remove()
    {
        XmlNode n = AnyHandle();
        // The handle stays in the pool, so a later Append, Insert or Replace can put the detached
        // node back, possibly into the other document.
        if (n && n.parentNode()) n.parentNode().removeChild(n);
    }
    void Append()
    {
        XmlNode child = AnyHandle();
        XmlNode parent = AnyElement();
        // Attributes cannot be children and are skipped. Other impossible moves, such as a node
        // below its own descendant, go through and are refused with an error that Step accepts.
        if (child && parent && child.nodeType() != NODE_ATTRIBUTE) parent.appendChild(child);
    }
    void Insert()
    {
        XmlNode child = AnyHandle();
        XmlNode parent = AnyElement();
        // For a parent without children firstChild() is null, and inserting before null appends.
        if (child && parent && child.nodeType() != NODE_ATTRIBUTE) parent.insertBefore(child, parent.firstChild());
    }
    void Replace()
    {
        XmlNode fresh = AnyHandle();
        XmlNode old = AnyElement();
        // The old element may be a document's root, whose parent is the document, so a whole tree
        // can be swapped out at once.
        if (fresh && old && old.parentNode() && fresh.nodeType() == NODE_ELEMENT) old.parentNode().replaceChild(fresh, old);
    }
    void Clone()
    {
        XmlNode n = AnyHandle();
        if (!n || n.nodeType() == NODE_DOCUMENT) return;
        // A clone stays with its own document, while an import may go to either one. Both are deep
        // or shallow at even odds, and neither has a parent yet.
        handles_.push_back(Pick(2) ? n.cloneNode(true) : AnyDocument().importNode(n, Pick(2) == 0));
    }
    void Create()
    {
        static const wchar_t* names[] = {L"fdt:New", L"Plain", L"q:Odd"};
        XmlDocument& doc = AnyDocument();
        // createElement accepts q:Odd although q may be declared nowhere, which is the case
        // HasUnboundPrefix looks for. createNode gives a namespace without a prefix, so the text
        // needs a default declaration for it.
        XmlNode element = Pick(2) ? doc.createElement(names[Pick(std::size(names))])
                                  : doc.createNode(NODE_ELEMENT, L"Typed", Pick(2) ? L"urn:typed" : L"x-schema:FDTDataTypesSchema.xml");
        // Stored before the append, so the element survives in the pool if the append is refused,
        // for instance when AnyElement picks this same element as parent.
        handles_.push_back(element);
        XmlNode parent = AnyElement();
        if (parent && Pick(2)) parent.appendChild(element);
    }
    void SetText()
    {
        XmlNode n = AnyElement();
        // Setting text replaces all children, so it happens in one of four calls to keep the trees
        // from flattening quickly. The value contains characters that must be escaped to load
        // again.
        if (n && Pick(4) == 0) n.setText(L"t<&>\"");
    }
    void Attribute()
    {
        static const wchar_t* names[] = {L"fdt:tag", L"id", L"q:x", L"dt"};
        XmlNode n = AnyElement();
        if (!n) return;
        const wchar_t* name = names[Pick(std::size(names))];
        if (Pick(3) == 0)
            n.removeAttribute(name);
        else
            n.setAttribute(name, L"v&\"");
    }
    void Declaration()
    {
        static const wchar_t* prefixes[] = {L"xmlns:fdt", L"xmlns:q", L"xmlns"};
        static const wchar_t* uris[] = {L"x-schema:FDTDataTypesSchema.xml", L"urn:q", L"urn:other"};
        XmlNode n = AnyElement();
        if (!n) return;
        const wchar_t* prefix = prefixes[Pick(std::size(prefixes))];
        // The declaration may be in use below this element; nodes keep the namespace they have,
        // and their text must still load with it.
        if (Pick(2))
            n.removeAttribute(prefix);
        else
            n.setAttribute(prefix, uris[Pick(std::size(uris))]);
    }
    void Drop()
    {
        // The handle dropped may be the last one to a detached subtree, while others in the pool
        // go on being used.
        if (!handles_.empty()) handles_.erase(handles_.begin() + static_cast<long>(Pick(handles_.size())));
    }

    std::mt19937 random_;
    std::vector<XmlDocument> documents_;
    std::vector<XmlNode> handles_;
};

}  // namespace

TEST(EditSequences, DocumentsStayLoadableAndHandlesStayUsable)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        EditSequence sequence(seed);
        for (int step = 0; step < 400; ++step) {
            sequence.Step();
            // Checks follow steps 50, 100 and so on up to 400, because reloading all documents and
            // element handles after each step would be slow.
            if (step % 50 == 49) sequence.Check();
            // Stops at the first failure, so that later edits do not bury its message; the trace
            // names the seed to replay.
            if (HasFailure()) return;
        }
        sequence.Check();
    }
}
