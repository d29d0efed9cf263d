// Separate documents are loaded, queried, edited and written on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

// Runs XmlDocument work on worker threads in three arrangements: documents that stay within one
// thread, one document handed to a worker while the main thread waits in join, and a vector of
// documents divided among threads by index. Workers report through an atomic counter or a captured
// string, and the main thread checks the result after the join.
TEST(XmlThreads, SeparateDocumentsWorkInParallel)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < kRounds; ++round) {
                XmlDocument doc = XmlDocument::Create();
                std::wstring tag = L"T" + std::to_wstring(t) + L"-" + std::to_wstring(round);
                std::wstring text = kParameters;
                // The tag differs for each thread and round, such as T2-17, so a value that leaked
                // in from another thread's document would show as a mismatch below.
                text.replace(text.find(L"GD-101"), 6, tag);
                if (!doc.loadXML(text.c_str())) {
                    ++failures;
                    continue;
                }
                doc.setProperty(L"SelectionNamespaces", kFdtNamespaces);
                XmlNode device = doc.selectSingleNode(L"//DtmDevice");
                device.appendChild(doc.createElement(L"fdt:Extra"));
                XmlDocument copy = XmlDocument::Create();
                // The device element is written out and reloaded as a root of its own, so its text
                // must carry the namespace declarations its prefixes need. Three nodes are
                // expected: the appended fdt:Extra and the SlaveAddress elements s3 and s4.
                if (!copy.loadXML(device.xml().c_str()) ||
                    copy.selectSingleNode(L"//DtmDevice/@fdt:tag").text() != tag ||
                    copy.selectNodes(L"//fdt:Extra|//SlaveAddress").length() != 3)
                    ++failures;
                if (doc.loadXML(L"<broken>")) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(XmlThreads, ADocumentHandedToAnotherThreadStaysUsable)
{
    XmlDocument doc = Load(kSettings);
    XmlNode add = doc.selectSingleNode(L"//add");
    std::wstring seen;
    std::thread worker([&] {
        add.setAttribute(L"value", L"changed");
        seen = doc.selectSingleNode(L"//add/@value").text();
        // Dropping the document handle on the worker leaves the tree to be kept alive through add,
        // from which the main thread reaches it again.
        doc = XmlDocument();
    });
    worker.join();
    EXPECT_EQ(seen, L"changed");
    EXPECT_NE(add.ownerDocument().xml().find(L"changed"), std::wstring::npos);
}

// Selections run on the calling thread's XPath state, shared by every document it selects in;
// documents made on one thread are selected in on others, and threads end while they live.
TEST(XmlThreads, ThreadsSelectInSharedDocumentsEachWithItsOwnState)
{
    std::vector<XmlDocument> documents;
    for (int i = 0; i < 8; ++i) {
        std::wstring text = kParameters;
        text.replace(text.find(L"GD-101"), 6, L"GD-" + std::to_wstring(i));
        XmlDocument doc = Load(text.c_str());
        doc.setProperty(L"SelectionNamespaces", kFdtNamespaces);
        documents.push_back(doc);
    }
    std::atomic<int> failures{0};
    // The second wave selects in documents that threads of the first wave used before they ended.
    for (int wave = 0; wave < 2; ++wave) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread reads its own pair of documents: documents are not shared between threads at once.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 50; ++round) {
                    // Thread 3 takes documents 6 and 7, so four threads cover all eight without
                    // overlap.
                    for (int i : {2 * t, 2 * t + 1}) {
                        if (documents[i].selectSingleNode(L"//DtmDevice/@fdt:tag").text() != L"GD-" + std::to_wstring(i))
                            ++failures;
                    }
                }
            });
        }
        for (std::thread& t : threads) t.join();
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(documents[5].selectSingleNode(L"//DtmDevice/@fdt:tag").text(), L"GD-5");
}
