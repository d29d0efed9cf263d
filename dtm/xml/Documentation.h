// Builder of the FDT documentation document ("x-schema:DTMDocumentationSchema.xml") that the DTM
// hands out for printing its data set. A cursor (the current variable list and the current
// variable) lets a writer emit the document in one pass: open a list, add variables with their
// unit and range, open nested lists and close them again.
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CDocumentation {
public:
    CDocumentation() = default;
    CDocumentation(const CDocumentation&) = delete;
    CDocumentation& operator=(const CDocumentation&) = delete;
    virtual ~CDocumentation() = default;

    // Starts a new document from the template with the title, the version information and the
    // name of its first variable list, which becomes the current list. A template that does
    // not load raises the loader's error and leaves everything as it was.
    void CreateDocument(const _bstr_t& title, const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                        const _bstr_t& date, const _bstr_t& listName);
    // Opens a list inside the current one (after the lists it already holds, before its
    // variables) and makes it current. 528 without a document.
    void PushVariableList(const _bstr_t& name);
    // Makes the enclosing list current; from a list that stands directly under FDT, the first
    // list of the document.
    void PopVariableList();
    // Adds a variable after the current list's variables and makes it current. 528 without a
    // current list.
    void AddDocumentVariable(const _bstr_t& name, const _bstr_t& display, LONG statusFlag);
    // Sets the current variable's status flag (1 ok ... 4 invalid; 0 writes nothing, other
    // values an empty flag). 528 without a current variable.
    void SetStatusFlag(LONG statusFlag);
    // Puts the unit in front of the current variable's content; an empty unit adds nothing.
    // 528 without a current variable.
    void AddUnit(const _bstr_t& unit);
    // Adds a range after the current variable's unit; nothing when both limits are empty.
    // 528 without a current variable.
    void AddRange(const _bstr_t& lowerLimit, const _bstr_t& upperLimit);
    // The document's text; empty before CreateDocument.
    _bstr_t GetXML() const;

private:
    XmlNode CreateListElement(const wchar_t* name);
    const XmlNode& RequireCurrentVariable(LocationLine where = {}) const;

    XmlDocument m_document;
    XmlNode m_currentList;
    XmlNode m_currentVariable;
};
