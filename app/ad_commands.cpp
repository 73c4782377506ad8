// Script commands of the ads on screen, for the headless run that has no pointer to close them
// with: close the topmost (a full-screen ad once its close button shows, or the mediation
// debugger), click it (the full-screen ad, else the medium rectangle, else the banner), and answer
// the consent dialog. What cannot be done is an error line naming the command; the script goes on.
#include "app/script.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace app {

namespace {

void AddAdCommands(ScriptCommands& c) {
    c.Add({"ad", "ad close|click|accept|reject",
           [](const std::vector<std::string>& a) -> std::string {
               if (a.size() != 1 || (a[0] != "close" && a[0] != "click" && a[0] != "accept" && a[0] != "reject"))
                   return "ad needs close, click, accept or reject";
               return {};
           },
           [](const std::vector<std::string>& a, ScriptContext&) -> ScriptStep {
               namespace es = engine::services;
               es::ServicesSystem* services = es::ServicesSystem::Current();
               if (!services) {
                   engine::log::Error("ad " + a[0] + ": this run has no ad services");
                   return {};
               }
               es::AdOverlay& overlay = services->Overlay();
               std::string why;
               bool done = a[0] == "close"   ? overlay.CloseTop(why)
                           : a[0] == "click" ? overlay.ClickTop(why)
                                             : overlay.Answer(a[0] == "accept" ? es::ConsentChoice::Accept
                                                                               : es::ConsentChoice::Reject,
                                                              why);
               if (!done) engine::log::Error("ad " + a[0] + ": " + why);
               return {};
           }});
}

ScriptCommandSet adCommands(AddAdCommands);

}  // namespace

}  // namespace app
