#pragma once

#include "BestTimeService.h"

#include <string>

namespace blockfall::server {

// The whole HTTP/1.1 reply, head and body, as one piece of text: one
// buffer for one send, with no header table built per request. The bytes
// are those Beast's serializer writes for the same response.
void AppendReplyBytes(std::string& out, const BestTimeService::Reply& reply, bool keepAlive);

}  // namespace blockfall::server
