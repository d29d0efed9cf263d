// Separate documents are loaded, queried, edited and written on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/platform/xml/XmlTestDocuments.h"

using namespace xmltest;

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
                text.replace(text.find(L"GD-101"), 6, tag);
                if (!doc.loadXML(text.c_str())) {
                    ++failures;
                    continue;
                }
                doc.setProperty(L"SelectionNamespaces", kFdtNamespaces);
                XmlNode device = doc.selectSingleNode(L"//DtmDevice");
                device.appendChild(doc.createElement(L"fdt:Extra"));
                XmlDocument copy = XmlDocument::Create();
                if (!copy.loadXML(device.xml().c_str()) ||
                    copy.selectSingleNode(L"/DtmDevice/@fdt:tag").text() != tag ||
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
        doc = XmlDocument();
    });
    worker.join();
    EXPECT_EQ(seen, L"changed");
    EXPECT_NE(add.ownerDocument().xml().find(L"changed"), std::wstring::npos);
}
