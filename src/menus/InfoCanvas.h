#pragma once
// The info screen: links to the maker's web site and social-network
// profile and a pre-addressed e-mail, all opened by the system's browser or
// mail program. The addresses are settings ("website", "profile", "email"
// in settings.json), with this project's own defaults.
//
// Data keys: "standardButton" (button selected when the screen opens).
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class InfoCanvas : public engine::Behaviour {
public:
    ENGINE_COMPONENT(InfoCanvas)
    void Configure(engine::PropReader& r) override;
    ENGINE_FIELDS(standardButton)

    engine::Ref<engine::Button> standardButton;

    void OnEnable() override;
    void Update() override;

    void ShowWebsite();
    void OpenTwitter();
    void OpenEmail();
    // Form escaping with every space as "%20" (a mail subject, not a form).
    static std::string MyEscapeURL(std::string_view url);
    // "mailto:" + address + "?subject=" + the escaped product name.
    static std::string EmailLink(std::string_view address, std::string_view productName);
    engine::Routine SelectButton();
};
