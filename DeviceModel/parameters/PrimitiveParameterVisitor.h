// Hands a primitive parameter to the function for its class, so that code which treats the
// classes differently (a description, a display) asks the parameter once instead of trying one
// cast after another. A class without a function of its own arrives as CPrimitiveParameter.
#pragma once

class CBitEnumParameter;
class CEnumParameter;
class CNumericParameter;
class CPrimitiveParameter;
class CStringParameter;

class IPrimitiveParameterVisitor {
public:
    virtual ~IPrimitiveParameterVisitor() = default;
    virtual void Visit(CNumericParameter& numeric) = 0;
    virtual void Visit(CEnumParameter& enumeration) = 0;
    virtual void Visit(CBitEnumParameter& bits) = 0;
    virtual void Visit(CStringParameter& text) = 0;
    // Dates, times and every other class.
    virtual void Visit(CPrimitiveParameter& other) = 0;
};
