#include "services/service_components.h"

#include "platform/webview.h"
#include "services/TapjoyIns.h"
#include "services/WebViewScript.h"

void services::RegisterServiceComponents() {
  engine::RegisterWebViewComponents();
  engine::RegisterComponent<WebViewScript>("WebViewScript");
  engine::RegisterComponent<TapjoyIns>("TapjoyIns");
}
