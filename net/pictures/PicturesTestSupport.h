// Shared pieces of the picture tests: a picture server on 127.0.0.1 and a scene image.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/image/Image.h"
#include "engine/ui/Image.h"
#include "local/servers/LocalHttpServer.h"

namespace quorin::pictures_test {

inline std::string Png(engine::Color32 c = {255, 0, 0, 255}, int size = 2) {
  return engine::Image(size, size, c).EncodeToPNG();
}

// An image on its own scene object.
struct SceneImage {
  std::shared_ptr<engine::GameObject> go = engine::GameObject::Create("pic");
  engine::ui::Image* image = go->AddComponent<engine::ui::Image>();
};

// Serves "/pic/<anything>" as a PNG, each reply after `delay` wall seconds.
struct PictureServer {
  testing::LocalHttpServer server;
  std::atomic<double> delay{0};

  PictureServer() {
    server.RoutePrefix("GET", "/pic/", [this](const testing::LocalHttpServer::Request&) {
      testing::LocalHttpServer::Reply r;
      r.body = Png();
      r.contentType = "image/png";
      r.delaySeconds = delay;
      return r;
    });
    server.Start();
  }
  std::string Url(const std::string& name) const { return server.BaseUrl() + "/pic/" + name; }
};

}  // namespace quorin::pictures_test
