#include "records/GlobalBestTimeConnector.h"

bool GlobalBestTimeConnector::isOnline = false;

void GlobalBestTimeConnector::FindTime(int, LevelController&) {}
void GlobalBestTimeConnector::AddTime(int, const std::string&, float, LevelController&) {}
void GlobalBestTimeConnector::ReplaceTime(int, const std::string&, float, LevelController&) {}
