#include "ads/vexa/GuideMain.h"

#include "ads/vexa/VexaClient.h"
#include "ads/vexa/client_reports.h"

namespace {
std::string Num(int v) { return std::to_string(v); }
}  // namespace

void GuideMain::Describe(engine::Fields& f) {
  f("text", text);
  f("readyButton", readyButton);
  f("createButton", createButton);
  f("removeButton", removeButton);
  f("pointButton", pointButton);
}

void GuideMain::Start() {
  client = VexaClient::BuildClient();
  gate.Open(*this);
  vexa::RouteClientReports(*client, gate);
  client->Init(BANNER_ID, INTERSTITIAL_ID, VIDEO_ID);

  auto wire = [this](engine::Ref<ui::Button>& button, void (GuideMain::*operation)()) {
    if (!button) {
      engine::Log("GuideMain: a button is not set in the scene");
      return;
    }
    button->onClick.AddListener(*this, [this, operation] { (this->*operation)(); });
  };
  wire(readyButton, &GuideMain::ReadyAd);
  wire(createButton, &GuideMain::CreateAd);
  wire(removeButton, &GuideMain::RemoveBanner);
  wire(pointButton, &GuideMain::CreatePoint);
}

void GuideMain::OnDestroy() { gate.Close(); }

// The label shows only the newest report: if two arrive between frames, the first is just in the
// log. The line is swapped out under the lock and SetText runs after it, so a reporting thread
// never waits for the label.
void GuideMain::Update() {
  std::optional<std::string> line;
  {
    std::lock_guard lock(lineMutex);
    line.swap(pendingLine);
  }
  if (line && text) text->SetText(std::move(*line));
}

void GuideMain::ReadyAd() { client->ReadyAd(Product::BANNER, BANNER_ID); }

// The gravity is set even when no banner is ready; in that case nothing else happens.
void GuideMain::CreateAd() {
  client->SetBannerGravity(BannerMode::BOTTOM);
  if (client->IsReadyAd(Product::BANNER)) client->CreateAd(Product::BANNER);
}

void GuideMain::RemoveBanner() { client->RemoveBanner(); }

void GuideMain::CreatePoint() { client->CreatePointWindow(); }

// Handlers reach this through the gate, so the gate's mutex is already held when lineMutex is
// taken. Code holding lineMutex must therefore not open or close the gate, or the two threads
// could block each other.
void GuideMain::Report(std::string line) {
  engine::Log(line);
  std::lock_guard lock(lineMutex);
  pendingLine = std::move(line);
}

void GuideMain::OnInit(bool isInit, const std::string& message) {
  Report(std::string("OnInit : ") + engine::BoolText(isInit) + " : " + engine::EscapeForLog(message));
}
void GuideMain::OnError(int product, const std::string& message, const std::string& detail) {
  Report("OnError : " + Num(product) + " : " + engine::EscapeForLog(message) + " : " + engine::EscapeForLog(detail));
}
void GuideMain::OnReady(int product, bool success, const std::string& message) {
  Report("OnReady : " + Num(product) + " : " + engine::BoolText(success) + " : " + engine::EscapeForLog(message));
}
void GuideMain::OnCreate(int product, bool success, const std::string& message) {
  Report("OnCreate : " + Num(product) + " : " + engine::BoolText(success) + " : " + engine::EscapeForLog(message));
}
void GuideMain::OnReward(int product, const std::string& reward, int count) {
  Report("OnReward : " + Num(product) + " : " + engine::EscapeForLog(reward) + " : " + Num(count));
}
void GuideMain::OnClick(int product) { Report("OnClick : " + Num(product)); }
void GuideMain::OnClose(int product, const std::string& medID) {
  Report("OnClose : " + Num(product) + " : " + engine::EscapeForLog(medID));
}
