#include "frame/OfflineEdits.h"

#include <utility>
#include <vector>

#include "dtm/interfaces/ControlProgIds.h"
#include "frame/ControlWrites.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/Text.h"
#include "sim/DeviceParameters.h"

namespace frame {

namespace {
// Its own key: under the offline control's, the DTM would send it the notices meant for the
// window's offline control.
constexpr wchar_t kEditsKey[] = L"QuillonFrame.OfflineEdits";

// A value of the data set comes from the project file: it reaches the terminal escaped.
std::string Shown(const std::string& value)
{
    return value.empty() ? std::string("an empty value") : PrintableText(value);
}
}  // namespace

OfflineEdits::OfflineEdits(IDtm* dtm, const std::string& tag, std::shared_ptr<WindowRecord> record)
    : offline_(dtm, ControlProgId::kOffline, Utf8ToWide("frame-offline-edits-" + tag), kEditsKey),
      record_(std::move(record)),
      project_(Now())
{
}

OfflineEdits::Image OfflineEdits::Now()
{
    Image image;
    for (const sim::ParameterDefinition& parameter : sim::DeviceParameters()) {
        try {
            const std::wstring description = offline_.Description(DtmControl::kOfflineKind, parameter.id);
            image[parameter.id] = FieldText(DescriptionValue(description, L"value"));
        } catch (const FrameError&) {
            // A value the offline data set has no place for is no edit of the project's.
        }
    }
    return image;
}

void OfflineEdits::Keep(const Image& now)
{
    std::vector<std::string> edits;
    for (const auto& [id, value] : now)
        if (project_.count(id) && project_.at(id) != value)
            edits.push_back(DeviceParameterName(id) + " = " + Shown(value));
    record_->Applied(std::move(edits));
}

void OfflineEdits::Asking() { asked_ = Now(); }

void OfflineEdits::LetGo()
{
    const Image now = Now();
    std::vector<std::string> discarded;
    for (const auto& [id, value] : asked_)
        if (now.count(id) && now.at(id) != value)
            discarded.push_back(DeviceParameterName(id) + " = " + Shown(value) + " (the data set keeps " +
                                Shown(now.at(id)) + ")");
    asked_.clear();
    record_->Discarded(discarded);
    Keep(now);
}

void OfflineEdits::Applied() { Keep(Now()); }

}  // namespace frame
