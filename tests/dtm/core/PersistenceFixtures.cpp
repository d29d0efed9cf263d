/*
 * Builds the byte images by appending fields in stream order; each version from 2 on adds one
 * field before the participant texts, which come last in every version.
 */
#include "PersistenceFixtures.h"

namespace persist_test {

Bytes Header(unsigned long version, unsigned long participants)
{
    return Concat({Text(u"786733B6-1A38-4008-8279-35199C31106C"), Dword(version), Dword(participants)});
}

Bytes ParticipantTexts() { return Concat({Text(kTagText), Text(kBusText), Text(kDeviceModelText)}); }

Bytes FixtureRepository()
{
    return Concat({Dword(2),                                                       // entries
                   Text(kProtectedName), Word(3), Dword(kProtectedValue),          // VT_I4
                   Text(kTagName), Word(8), ValueText(kChannelTag)});              // VT_BSTR
}

Bytes Fixture(int version)
{
    // Version 0 has no header at all, so its image starts with the device type; version 2 has
    // header, device type, state and texts.
    Bytes image = version > 0 ? Header(version, 3) : Bytes{};
    image = Concat({image, Text(kDeviceTypeXml)});
    if (version >= 2) image = Concat({image, Dword(kFixtureDataSetState)});
    if (version >= 3) image = Concat({image, Dword(1)});  // modified in device
    if (version >= 4) image = Concat({image, FixtureRepository()});
    return Concat({image, ParticipantTexts()});
}

}  // namespace persist_test
