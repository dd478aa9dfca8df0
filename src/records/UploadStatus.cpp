/*
 * Follows one record upload from the moment it is sent until its answer has been read. Show
 * creates the display and starts the Report routine, which waits for the transfer, turns the reply
 * into a message id and may offer a retry. Retry swaps in a new transfer and a new Report, so one
 * routine at a time decides when the display is destroyed. Whether a retry is on offer is read
 * from the retry button's active state.
 */
#include "records/UploadStatus.h"

#include "engine/core/Data.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/interface/TextLabel.h"
#include "engine/net/Http.h"

void UploadStatus::Configure(engine::PropReader& r) { ReadFields(r); }

UploadStatus* UploadStatus::Show(std::shared_ptr<engine::HttpRequest> request, Resend resend) {
    engine::SceneObject* root = engine::Scenes().Instantiate(UPLOAD_STATUS_TEMPLATE, {});
    UploadStatus* status = root ? root->GetComponentInChildren<UploadStatus>(true) : nullptr;
    if (!status) return nullptr;
    engine::Scenes().Active().KeepAcrossLoads(root);
    status->resend = std::move(resend);
    status->OfferRetry(false);
    status->SetMessage(SENDING_MESSAGE);
    status->StartRoutine(status->Report(std::move(request)));
    return status;
}

// A refusal leaves the switch and is looked up by its code: "replayed" gives
// "records.upload.refused.replayed", while a code outside the list gives plain
// "records.upload.refused", so an id built from server text is never asked for.
std::string UploadStatus::MessageFor(const GlobalBestTimeConnector::UploadOutcome& outcome) {
    using Kind = GlobalBestTimeConnector::UploadOutcome::Kind;
    switch (outcome.kind) {
        case Kind::Verified: return "records.upload.verified";
        case Kind::Stored: return "records.upload.unverified";
        case Kind::Kept: return "records.upload.kept";
        case Kind::Busy: return "records.upload.busy";
        case Kind::NoConnection: return "records.upload.offline";
        case Kind::Failed: return "records.panel.failed";
        case Kind::Refused: break;
    }
    // One text per reason the server gives; an unknown one reads as a failure.
    static const char* const REASONS[] = {"bad-run",     "wrong-level",    "level-changed", "rules-changed",
                                          "other-build", "impossible-run", "wrong-path",    "not-completed",
                                          "wrong-time",  "run-required",   "replayed",      "duplicate"};
    for (const char* reason : REASONS)
        if (outcome.code == reason) return std::string("records.upload.refused.") + reason;
    return "records.upload.refused";
}

bool UploadStatus::CanRetry(const GlobalBestTimeConnector::UploadOutcome& outcome) {
    using Kind = GlobalBestTimeConnector::UploadOutcome::Kind;
    return outcome.kind == Kind::NoConnection || outcome.kind == Kind::Busy;
}

// Without a retryButton this is always false, so Retry does nothing and Offering passes the
// display over.
bool UploadStatus::RetryOffered() const { return retryButton && retryButton->ActiveSelf(); }

UploadStatus* UploadStatus::Offering() {
    for (UploadStatus* status : engine::Scenes().Active().FindObjectsOfType<UploadStatus>())
        if (status->RetryOffered()) return status;
    return nullptr;
}

void UploadStatus::OfferRetry(bool offered) {
    if (retryButton) retryButton->SetActive(offered);
    if (retryHint) retryHint->SetActive(offered);
}

void UploadStatus::Retry() {
    // The first press hides the button, so a second one stops here instead of sending the run
    // twice.
    if (!RetryOffered() || !resend) return;
    OfferRetry(false);
    engine::Log::Info("Upload: trying again");
    auto request = resend(*this);
    // The old Report is still counting down to Destroy; left running, it would remove the display
    // during the new transfer.
    StopAllRoutines();
    if (!request) {
        SetMessage(MessageFor({GlobalBestTimeConnector::UploadOutcome::Kind::NoConnection, {}}));
        // A null request skips the reply handling, so the message stays for showSeconds with no
        // further retry offered.
        StartRoutine(Report(nullptr));
        return;
    }
    SetMessage(SENDING_MESSAGE);
    StartRoutine(Report(std::move(request)));
}

const std::string& UploadStatus::ShownMessage() const {
    static const std::string none;
    auto* label = Owner().GetComponent<engine::TextLabel>();
    return label ? label->message : none;
}

void UploadStatus::SetMessage(const std::string& id) {
    if (auto* label = Owner().GetComponent<engine::TextLabel>()) label->SetMessage(id);
}

engine::Routine UploadStatus::Report(std::shared_ptr<engine::HttpRequest> request) {
    bool retry = false;
    // The routine holds its own shared pointer, which keeps the request alive for the raw pointer
    // polled below.
    if (request) {
        // Bounded by the transfer's own time-outs.
        co_await engine::WaitUntil{[done = request.get()] { return done->IsDone(); }};
        const auto outcome = GlobalBestTimeConnector::ReadUploadReply(*request);
        const std::string message = MessageFor(outcome);
        engine::Log::Info("Upload: " + message);
        SetMessage(message);
        retry = resend && CanRetry(outcome);
        OfferRetry(retry);
    }
    // With the default times, a retryable answer stays 10 s and any other 4 s.
    co_await engine::WaitForSecondsRealtime{retry ? retrySeconds : showSeconds};
    engine::Scenes().Active().Destroy(Owner().Parent() ? Owner().Parent() : &Owner());
}
