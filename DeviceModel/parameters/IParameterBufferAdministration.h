// The applied buffer and the working copy of a parameter store.
//
// Edits go into the working copy until they are applied; values from the device go into both.
#pragma once

class CBinaryBuffer;

class IParameterBufferAdministration {
public:
    virtual ~IParameterBufferAdministration() = default;

    // Replaces any working copy by a full copy of the applied buffer.
    virtual void MakeCopy() = 0;
    // With a working copy: MakeCopy, then RunUpdaters (true). Returns whether there was one.
    virtual bool RemakeCopy() = 0;
    // The applied buffer becomes a copy of the working copy; true when they differed (which
    // sets the changed flag). False without a working copy.
    virtual bool Apply() = 0;
    // Whether the working copy differs from the applied buffer; false without one.
    virtual bool IsModified() = 0;
    // The given buffer becomes a copy of the current buffer.
    virtual void CopyOut(CBinaryBuffer& buffer) = 0;
    // The current buffer becomes a copy of the given buffer.
    virtual void CopyIn(const CBinaryBuffer& buffer) = 0;
    virtual bool IsChanged() = 0;
    virtual void ResetChanged() = 0;
};
