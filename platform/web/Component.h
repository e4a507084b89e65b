#pragma once
// TComponent: the root of everything that has a name in the layer: controls, forms, modules and the
// server module. Handlers receive their sender as a TComponent*.

#include <functional>
#include <string>

namespace web {

class TComponent {
public:
  explicit TComponent(std::string name = {}) : name_(std::move(name)) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }

private:
  std::string name_;
};

using TNotifyEvent = std::function<void(TComponent* Sender)>;

}  // namespace web
