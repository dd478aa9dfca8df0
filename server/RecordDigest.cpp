#include "RecordDigest.h"

#include "common/TimeText.h"
#include "common/UrlText.h"

namespace blockfall::server {

std::string RecordDigest::Of(const SharedSecret& secret, std::string_view namePost, std::string_view timePost) {
    std::string signedText(namePost);
    signedText.append(timePost);
    return secret.Sign(signedText);
}

std::string RecordDigest::Of(const SharedSecret& secret, const Record& record) {
    return Of(secret, common::UrlEscape(record.name), common::TimeText::WireText(record.time));
}

}  // namespace blockfall::server
