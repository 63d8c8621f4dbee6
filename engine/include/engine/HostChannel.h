// Calls into the host app: static methods of host classes looked up by class path, method name
// and JNI signature. A failed lookup is a silent no-op for the caller (logged once, traced as
// "missing").
#pragma once

#include <optional>
#include <string>

namespace engine {

class HostChannel {
 public:
  virtual ~HostChannel() = default;
  /// Calls a static "()V" method; false when the class or method was not found.
  virtual bool callStaticVoid(const std::string& classPath, const std::string& method,
                              const std::string& signature) = 0;
  /// Calls a static "()Z" method; nothing when the class or method was not found.
  virtual std::optional<bool> callStaticBoolean(const std::string& classPath,
                                                const std::string& method,
                                                const std::string& signature) = 0;
  /// Calls a static "(Ljava/lang/String;)V" method with `text` (UTF-8); false when the class or
  /// method was not found. A host that answers no such calls has none of them.
  virtual bool callStaticWithText(const std::string& /*classPath*/, const std::string& /*method*/,
                                  const std::string& /*signature*/, const std::string& /*text*/) {
    return false;
  }
  /// Calls a static "()Ljava/lang/String;" method; nothing when the class or method was not
  /// found (or, as above, the host answers no such calls).
  virtual std::optional<std::string> callStaticString(const std::string& /*classPath*/,
                                                      const std::string& /*method*/,
                                                      const std::string& /*signature*/) {
    return std::nullopt;
  }
};

}  // namespace engine
