/*
 * Turns the info screen's actions into URLs for the system to open, and has a button selected once
 * the screen is enabled. The addresses are read from the current settings at each call, not stored
 * here. The mail link alone is assembled, with the product name as its escaped subject.
 */
#include "menus/InfoCanvas.h"

#include "common/UrlText.h"
#include "engine/core/Application.h"
#include "engine/core/Data.h"
#include "engine/core/Runtime.h"
#include "engine/interface/Button.h"
#include "engine/net/Settings.h"
#include "menus/MenuSelection.h"

void InfoCanvas::Configure(engine::PropReader& r) { ReadFields(r); }

void InfoCanvas::OnEnable() {
    menus::ActivateSelectColors(Owner());
    StartRoutine(SelectButton());
}

void InfoCanvas::Update() { menus::BackToStartOnFire2(); }

void InfoCanvas::ShowWebsite() { engine::App().OpenURL(engine::Settings::Current().website); }
void InfoCanvas::OpenTwitter() { engine::App().OpenURL(engine::Settings::Current().profile); }

void InfoCanvas::OpenEmail() { engine::App().OpenURL(EmailLink(engine::Settings::Current().email, engine::App().productName)); }

std::string InfoCanvas::MyEscapeURL(std::string_view url) {
    std::string escaped = common::UrlEscape(url);
    std::string out;
    // Form escaping writes a real plus as %2B, so a '+' found here stands for a space: "A B"
    // becomes "A+B", then "A%20B".
    for (char c : escaped)
        if (c == '+') out += "%20";
        else out += c;
    return out;
}

std::string InfoCanvas::EmailLink(std::string_view address, std::string_view productName) {
    return "mailto:" + std::string(address) + "?subject=" + MyEscapeURL(productName);
}

engine::Routine InfoCanvas::SelectButton() { return menus::SelectNextFrame(standardButton); }
