/*
 * Looks a class up once and sends static calls and static field reads to the jni helpers with the
 * class object as target; an empty handle returns before any JNI work.
 */
#include "platform/java/JavaClass.h"

#include "platform/java/JniSupport.h"

namespace eng {

JavaClass::JavaClass(std::string_view qualifiedName) : name_(qualifiedName) {
    if (JNIEnv* e = jni::env()) object_ = JavaObject(jni::findClass(e, qualifiedName));
}

// Lends the pointer only; the handle still owns the global reference.
static jclass raw(const JavaObject& o) { return o.valid() ? static_cast<jclass>(o.ref()->ref) : nullptr; }

void JavaClass::callStatic(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (valid()) jni::invoke(raw(object_), true, method, args);
}

JavaObject JavaClass::callStaticObject(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (!valid()) return {};
    return JavaObject(jni::invoke(raw(object_), true, method, args).object);
}

std::optional<int32_t> JavaClass::callStaticInt(std::string_view method, std::initializer_list<JavaValue> args) const {
    if (!valid()) return std::nullopt;
    // Empty also when the call fails or the method returns void, an object, a long, a float or a
    // double, since invoke sets integer only for int and the smaller kinds.
    return jni::invoke(raw(object_), true, method, args).integer;
}

JavaObject JavaClass::getStaticObject(std::string_view field) const {
    if (!valid()) return {};
    return JavaObject(jni::readStatic(raw(object_), field).object);
}

std::optional<int32_t> JavaClass::getStaticInt(std::string_view field) const {
    if (!valid()) return std::nullopt;
    return jni::readStatic(raw(object_), field).integer;
}

}  // namespace eng
