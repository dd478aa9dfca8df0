/*
 * Forwards to the engine's MD5 function and adds nothing.
 */
#include "records/MD5.h"

#include "engine/net/Md5.h"

std::string MD5::Md5Sum(const std::string& strToEncrypt) { return engine::Md5Hex(strToEncrypt); }
