#pragma once
// Bridge internals shared by the Java handle classes: the JNI environment, global references,
// exception checks, class look-up and the choice of a method by name and arguments.
// Only the bridge's sources include this header (it brings in jni.h).
#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/java/JavaObject.h"
#include "platform/java/JavaValue.h"

namespace eng {

/// A JNI global reference; deleted with the last handle while the JVM can still take it.
struct JniRef {
    explicit JniRef(jobject r) : ref(r) {}
    ~JniRef();
    JniRef(const JniRef&) = delete;
    JniRef& operator=(const JniRef&) = delete;
    jobject ref;
};

namespace jni {

/// The running JVM, or nullptr (set by the runtime when it starts or finds one).
JavaVM*& vm();
/// Set once the process is exiting: global references are then left to the dying JVM.
bool& exiting();
/// The environment of this thread, or nullptr when Java is unavailable.
JNIEnv* env();

/// Deletes local references made inside its scope.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {
        if (!pushed_) env_->ExceptionClear();
    }
    ~LocalFrame() {
        if (pushed_) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

/// If a Java exception is pending: clears it and returns its text ("java.lang.X: message").
std::optional<std::string> takeException(JNIEnv* env);
/// Checks and clears a pending exception after a call; a failure is logged once as
/// "Java: <what> failed: <exception>". Returns true when the call failed.
bool failed(JNIEnv* env, std::string_view what);

/// A global reference to a local one (the local one is left to the caller's frame).
std::shared_ptr<JniRef> global(JNIEnv* env, jobject local);
/// UTF-8 text of a java.lang.String (empty for null).
std::string utf8(JNIEnv* env, jstring s);
/// Dotted name of a class object.
std::string className(JNIEnv* env, jclass cls);

/// The class by its dotted name; failures are remembered, and logged once unless quiet.
std::shared_ptr<JniRef> findClass(JNIEnv* env, std::string_view dottedName, bool quiet = false);

/// What a call gave back.
struct CallResult {
    bool ok = false;
    std::shared_ptr<JniRef> object;
    std::optional<int32_t> integer;
};

/// Calls the public method `name` whose parameters take `args`: a static one on class `target`,
/// or an instance one on object `target`.
CallResult invoke(jobject target, bool isStatic, std::string_view name, std::initializer_list<JavaValue> args);

/// Reads the public static field `name` of class `cls`.
CallResult readStatic(jclass cls, std::string_view name);

}  // namespace jni
}  // namespace eng
