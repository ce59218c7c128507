/*
 * Instance calls go to jni::invoke with the held reference as target, and the result comes back as
 * a new handle or an optional integer. An empty handle returns before any JNI work, so callers
 * need no null test. The text and class name look-ups talk to JNI themselves and need an
 * environment for the current thread.
 */
#include "platform/java/JavaObject.h"

#include "platform/java/JniSupport.h"

namespace eng {

void JavaObject::call(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (ref_) jni::invoke(ref_->ref, false, method, args);
}

void JavaObject::call(std::string_view method) const { call(method, {}); }

JavaObject JavaObject::callObject(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (!ref_) return {};
    return JavaObject(jni::invoke(ref_->ref, false, method, args).object);
}

JavaObject JavaObject::callObject(std::string_view method) const { return callObject(method, {}); }

std::optional<int32_t> JavaObject::callInt(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (!ref_) return std::nullopt;
    return jni::invoke(ref_->ref, false, method, args).integer;
}

std::optional<int32_t> JavaObject::callInt(std::string_view method) const { return callInt(method, {}); }

std::optional<std::string> JavaObject::text() const {
    if (!ref_) return std::nullopt;
    JNIEnv* e = jni::env();
    if (!e) return std::nullopt;
    jni::LocalFrame frame(e, 4);
    jclass stringClass = e->FindClass("java/lang/String");
    if (jni::failed(e, "String look-up")) return std::nullopt;
    // A java.lang.String is read directly; only other objects cost a toString call, whose result s
    // holds until its characters are copied.
    if (e->IsInstanceOf(ref_->ref, stringClass)) return jni::utf8(e, static_cast<jstring>(ref_->ref));
    JavaObject s = callObject("toString");
    if (!s) return std::nullopt;
    return jni::utf8(e, static_cast<jstring>(s.ref_->ref));
}

std::string JavaObject::className() const {
    if (!ref_) return {};
    JNIEnv* e = jni::env();
    if (!e) return {};
    jni::LocalFrame frame(e, 4);
    return jni::className(e, e->GetObjectClass(ref_->ref));
}

bool JavaObject::sameAs(const JavaObject& other) const {
    if (!ref_ || !other.ref_) return !ref_ && !other.ref_;
    JNIEnv* e = jni::env();
    // Two global references to one object can differ as pointers, so JNI compares the objects
    // themselves.
    return e && e->IsSameObject(ref_->ref, other.ref_->ref);
}

}  // namespace eng
