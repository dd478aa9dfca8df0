/*
 * Chooses the picture on the object's Image each time the object is enabled, so a language
 * switched while it stays enabled shows only at the next enabling.
 */
#include "menus/ControllerMappingImage.h"

#include "engine/core/Data.h"
#include "engine/interface/Graphic.h"
#include "engine/interface/Localization.h"

void ControllerMappingImage::Configure(engine::PropReader& r) { ReadFields(r); }

void ControllerMappingImage::OnEnable() {
    auto* image = Owner().GetComponent<engine::Image>();
    if (!image) return;
    const std::string& language = engine::Localization::Instance().CurrentLanguage();
    if (language == "English") image->image = controllerMappingSpriteEN;
    else if (language == "German") image->image = controllerMappingSpriteDE;
}
