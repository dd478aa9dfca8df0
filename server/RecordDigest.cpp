/*
 * Both overloads end in one signature over RecordSignedText; the second first rebuilds the
 * request's two texts from a stored record.
 */
#include "RecordDigest.h"

#include "common/BestTimeRequests.h"
#include "common/TimeText.h"
#include "common/UrlText.h"

namespace blockfall::server {

std::string RecordDigest::Of(const SharedSecret& secret, std::string_view namePost, std::string_view timePost) {
    return secret.Sign(common::RecordSignedText(namePost, timePost));
}

std::string RecordDigest::Of(const SharedSecret& secret, const Record& record) {
    // Both texts must match the request's byte for byte, or the digest differs.
    return Of(secret, common::UrlEscape(record.name), common::TimeText::WireText(record.time));
}

}  // namespace blockfall::server
