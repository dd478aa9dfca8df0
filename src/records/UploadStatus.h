#pragma once
// Tells the player what became of a record upload: "uploading…", then the
// server's answer (stored and verified, stored unverified, kept, refused and
// why, busy, no connection) for a few seconds.
//
// The level ends as soon as the player answers the record offer, so this
// lives in its own canvas (template UPLOAD_STATUS_TEMPLATE) over the level
// frame, kept across the scene load until the message has been read; then
// it removes itself.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "records/GlobalBestTimeConnector.h"

namespace engine {
class HttpRequest;
class TextLabel;
}  // namespace engine

class UploadStatus : public engine::Behaviour {
public:
    ENGINE_COMPONENT(UploadStatus)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(showSeconds)

    static constexpr const char* UPLOAD_STATUS_TEMPLATE = "upload_status";
    static constexpr const char* SENDING_MESSAGE = "records.panel.uploading";

    float showSeconds = 4;  // unscaled seconds the answer stays up

    // A status display for `request` over the running scene; none when the
    // template is missing (logged).
    static UploadStatus* Show(std::shared_ptr<engine::HttpRequest> request);

    // The message id that tells an upload's outcome.
    static std::string MessageFor(const GlobalBestTimeConnector::UploadOutcome& outcome);
    const std::string& ShownMessage() const;

private:
    engine::Routine Report(std::shared_ptr<engine::HttpRequest> request);
    void SetMessage(const std::string& id);
};
