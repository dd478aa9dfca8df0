#pragma once
// Tells the player what became of a record upload: "uploading…", then the
// server's answer (stored and verified, stored unverified, kept, refused and
// why, busy, no connection) for a few seconds.
//
// The level ends as soon as the player answers the record offer, so this
// lives in its own canvas (template UPLOAD_STATUS_TEMPLATE) over the level
// frame, kept across the scene load until the message has been read; then
// it removes itself.
//
// An upload that found no connection, or a busy server, can be sent again
// as it was (same record, same run) for `retrySeconds`. It holds nothing:
// the next level plays on under it, so the offer takes no play input. Its
// "Try again" button is for the pointer and touch only (navigation None:
// never selected, Enter and pad A punch as ever); keys and pads retry from
// the pause panel, which then shows a "Try again" of its own, and the hint
// line tells them so.
//
// Data keys: "showSeconds", "retrySeconds", "retryButton" (the button's
// object), "retryHint" (the line telling keys and pads to pause); both
// hidden until an outcome can be retried; default: none.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "records/GlobalBestTimeConnector.h"

namespace engine {
class HttpRequest;
class SceneObject;
class TextLabel;
}  // namespace engine

class UploadStatus : public engine::Behaviour {
public:
    ENGINE_COMPONENT(UploadStatus)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(showSeconds, retrySeconds, retryButton, retryHint)

    static constexpr const char* UPLOAD_STATUS_TEMPLATE = "upload_status";
    static constexpr const char* SENDING_MESSAGE = "records.panel.uploading";

    float showSeconds = 4;    // unscaled seconds the answer stays up
    float retrySeconds = 10;  // unscaled seconds an answer that can be retried stays up
    engine::Ref<engine::SceneObject> retryButton;
    engine::Ref<engine::SceneObject> retryHint;

    // Sends the same upload again; the display owns the new transfer.
    using Resend = std::function<std::shared_ptr<engine::HttpRequest>(engine::Behaviour& owner)>;

    // A status display for `request` over the running scene; none when the
    // template is missing (logged). With `resend`, a failed transfer can
    // be tried again.
    static UploadStatus* Show(std::shared_ptr<engine::HttpRequest> request, Resend resend = {});

    // Whether that outcome is worth sending again unchanged.
    static bool CanRetry(const GlobalBestTimeConnector::UploadOutcome& outcome);
    // Bound to the "Try again" buttons (this display's, the pause panel's).
    void Retry();
    bool RetryOffered() const;
    // The display over the running scene that offers a retry now, if any.
    static UploadStatus* Offering();

    // The message id that tells an upload's outcome.
    static std::string MessageFor(const GlobalBestTimeConnector::UploadOutcome& outcome);
    const std::string& ShownMessage() const;

private:
    engine::Routine Report(std::shared_ptr<engine::HttpRequest> request);
    void SetMessage(const std::string& id);
    void OfferRetry(bool offered);
    Resend resend;
};
