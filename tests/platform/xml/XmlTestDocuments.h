// Small documents shared by the XML layer's tests, shaped like the FDT documents the system
// exchanges: a default "x-schema:" namespace on the root, prefixed FDT elements and attributes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComError.h"
#include "platform/xml/Xml.h"

namespace xmltest {

constexpr const wchar_t* kFdtNamespaces =
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
    L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ";

// A function call: the root itself is in the default namespace.
constexpr const wchar_t* kFunctionCall =
    L"<?xml version='1.0'?>"
    L"<FDTFunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'"
    L" func:functionId='12' operationPhase='engineering'/>";

// A parameter document.
constexpr const wchar_t* kParameters =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
    L" fdt:dataSetState='allDataLoaded'>"
    L"<fdt:DtmDeviceType id='type'><fdt:VersionInformation name='Quillon' vendor='Acme'/></fdt:DtmDeviceType>"
    L"<DtmDevice fdt:tag='GD-101' fdt:id='dev1'>"
    L"<fdt:ChannelReferences><fdt:ChannelReference idref='ch1'/><fdt:ChannelReference idref='ch2'/>"
    L"</fdt:ChannelReferences>"
    L"<BusInformation id='b1'><SlaveAddress id='s3' slaveAddress='3' fdt:readAccess='yes'/><MasterSlaveBus/>"
    L"</BusInformation>"
    L"<BusInformation id='b2'><SlaveAddress id='s4' slaveAddress='4'/></BusInformation>"
    L"<!-- channels follow -->"
    L"<fdt:LowerRawValue id='lo'>1</fdt:LowerRawValue><fdt:UpperRawValue id='hi'>9</fdt:UpperRawValue>"
    L"</DtmDevice>"
    L"</FDT>";

// An information document: dtmInfo names the default namespace of the root.
constexpr const wchar_t* kInformation =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmInfo><fdt:VersionInformation name='Q' vendor='V'/><FDTVersion major='1' minor='2'/>"
    L"<DtmDeviceTypes><fdt:DtmDeviceType id='a'/><fdt:DtmDeviceType id='b'/></DtmDeviceTypes></DtmInfo>"
    L"</FDT>";

// Settings without any namespace.
constexpr const wchar_t* kSettings =
    L"<Configuration outFile='log.txt'>"
    L"<add id='a1' key='Logger' value='1'/><add id='a2' key='CyclicParameterReading' value='0'/>"
    L"<languages><language lcid='1033'/><language lcid='1031'/></languages>"
    L"</Configuration>";

// The FDT data-types namespace written with another prefix.
constexpr const wchar_t* kOtherPrefix =
    L"<x:FDT xmlns:x='x-schema:FDTDataTypesSchema.xml'><x:DtmDeviceType id='x1'/></x:FDT>";

// A device list whose elements are all prefixed.
constexpr const wchar_t* kDeviceList =
    L"<devList:FDT xmlns:devList='x-schema:DTMDeviceListSchema.xml'>"
    L"<devList:DeviceList><devList:Device id='d1'/></devList:DeviceList></devList:FDT>";

// Written names that do not map one-to-one to namespaces: urn:a is written with and without a
// prefix, p stands for two namespaces, and one subtree has no namespace at all.
constexpr const wchar_t* kMixed =
    L"<r xmlns='urn:a' xmlns:a='urn:a'><n id='n1'/><a:n id='n2'/><s xmlns='' id='s0'><n id='n3'/></s>"
    L"<p:n xmlns:p='urn:p1' id='n4'/><p:n xmlns:p='urn:p2' id='n5'/></r>";

inline XmlDocument Load(const std::wstring& text, const std::wstring& namespaces = L"")
{
    XmlDocument doc = XmlDocument::Create();
    EXPECT_TRUE(doc.loadXML(text.c_str())) << doc.parseError().reason;
    if (!namespaces.empty()) doc.setProperty(L"SelectionNamespaces", namespaces.c_str());
    return doc;
}

// The HRESULT a call throws, S_OK when it throws nothing.
template <class F>
HRESULT ThrownBy(F&& call)
{
    try {
        call();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

}  // namespace xmltest
