/*
 * Turns callback actions from and to JSON and runs them. Reading resolves an action in a fixed
 * order: "call" yields the type and operation from the registry, "target" is then checked against
 * that type, and "args" against that operation. An action that fails one of these steps is
 * reported and left out, while the rest of the list is kept. Running looks the target and
 * component up again, since either can be gone by then, and fills in the list's own argument where
 * the action has none. A nesting counter shared by all lists stops lists that call each other in a
 * circle.
 */
#include "engine/core/callback_list.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Returns false and leaves `out` as it was when the JSON does not fit. `kind` is passed apart from
// `op` because an operation of two arguments calls this once with arg and once with arg2; `op`
// supplies just the enumeration.
bool ConvertArg(const nlohmann::json& j, const OpDesc& op, Value& out, ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return false;
        case ValueKind::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case ValueKind::Int:
            // An enumeration argument may be written as a name or as a number, and both must be
            // known to the enumeration. Without argEnum a text falls through to the integer test
            // and is refused.
            if (op.argEnum && j.is_string()) {
                int32_t v = 0;
                if (!op.argEnum->Parse(j.get<std::string>(), v)) return false;
                out = v;
                return true;
            }
            if (!j.is_number_integer()) return false;
            if (op.argEnum && !op.argEnum->Has(j.get<int32_t>())) return false;
            out = j.get<int32_t>();
            return true;
        case ValueKind::Float: {
            float f = 0;
            // Integers are accepted too, so 3 becomes 3.0f; a number beyond the range of a float,
            // such as 1e39, is refused.
            if (!JsonToFloat(j, f)) return false;
            out = f;
            return true;
        }
        case ValueKind::String:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
    }
    return false;
}

// The list's own argument, converted to what the operation takes.
bool Adapt(const Value& listArg, ValueKind want, Value& out) {
    // The one conversion between kinds: a list carrying the integer 5 hands 5.0f to an operation
    // that takes a float. A float is not turned into an integer. ReadList accepts the same pairs
    // in its fromList test, so the two must change together.
    if (want == ValueKind::Float && std::holds_alternative<int32_t>(listArg)) {
        out = static_cast<float>(std::get<int32_t>(listArg));
        return true;
    }
    switch (want) {
        case ValueKind::Bool: if (std::holds_alternative<bool>(listArg)) { out = listArg; return true; } break;
        case ValueKind::Int: if (std::holds_alternative<int32_t>(listArg)) { out = listArg; return true; } break;
        case ValueKind::Float: if (std::holds_alternative<float>(listArg)) { out = listArg; return true; } break;
        case ValueKind::String: if (std::holds_alternative<std::string>(listArg)) { out = listArg; return true; } break;
        case ValueKind::None: return true;
    }
    return false;
}

}  // namespace

void CallbackListBase::InvokeActions(const Value* listArg) const {
    // Content can wire a list to call itself again (a button whose click clicks the button);
    // past this depth the chain is a loop, not a design, and it would end in a stack overflow.
    constexpr int kMaxNesting = 64;
    // Shared by all lists, so a circle through several of them is counted as well. The outermost
    // run sees 0 and the 64th nested one sees 63 and still runs; the 65th sees 64 and is stopped.
    static int nesting = 0;  // main thread only, as all game code
    if (nesting >= kMaxNesting) {
        // The stopped list may be empty and its first target may be gone, so both are tested
        // before the message uses them.
        const CallbackAction* first = actions_.empty() ? nullptr : &actions_.front();
        SceneObject* o = first ? first->target.Get() : nullptr;
        log::Error("Callback lists call each other more than " + std::to_string(kMaxNesting) +
                   " deep (a loop; the innermost is " + (first ? first->call : std::string("empty")) +
                   (o ? " on '" + o->Name() + "'" : std::string()) + "): stopped");
        return;
    }
    // Counting down in a destructor keeps the counter right however the function is left,
    // including by an exception; a missed decrement would lower the limit for all later runs.
    struct Nest {
        Nest() { ++nesting; }
        ~Nest() { --nesting; }
    } nest;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const CallbackAction& a = actions_[i];
        SceneObject* o = a.target.Get();
        if (!o || !a.op) continue;  // the target is gone: nothing to call
        void* self = nullptr;
        // A null type marks an operation of the scene object itself (set in ReadList). Otherwise
        // the component is looked up on this run, because it may have been removed since the list
        // was read.
        if (!a.type) {
            self = o;
        } else {
            Component* c = o->GetComponent(*a.type);
            if (!c) {
                log::Error("Callback " + a.call + ": '" + o->Name() + "' has no " + a.type->Name());
                continue;
            }
            // The operation takes an untyped pointer, and the address of a base part can differ
            // from that of the whole object, so the Component pointer is not passed as it is.
            self = a.type->SelfOf(*c);
        }
        Value arg;
        // The action's own argument wins over the list's. When neither fits, this action alone is
        // skipped. An operation without an argument is handed a default Value.
        if (a.hasArg) {
            arg = a.arg;
        } else if (a.op->arg != ValueKind::None) {
            if (!listArg || !Adapt(*listArg, a.op->arg, arg)) {
                log::Error("Callback " + a.call + " needs an argument");
                continue;
            }
        }
        // Caught per action, so that one that throws does not keep the later ones from running.
        try {
            if (a.op->invoke2)
                a.op->invoke2(self, arg, a.arg2);
            else
                a.op->invoke(self, arg);
        } catch (const std::exception& ex) {
            ReportException("callback " + a.call + " on '" + o->Name() + "'", &ex);
        } catch (...) {
            ReportException("callback " + a.call + " on '" + o->Name() + "'", nullptr);
        }
    }
}

std::string CallbackListCodec::Describe() const {
    return "a list of actions {\"target\", \"call\", \"args\"}";
}

// Replaces the list's actions. Null gives an empty list without a problem; any other value that is
// not an array is reported and also leaves the list empty.
void CallbackListCodec::ReadList(CallbackListBase& list, const nlohmann::json& j, ReadContext& ctx) const {
    list.actions_.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        ctx.Mismatch(Describe(), j);
        return;
    }
    const TypeRegistry& reg = TypeRegistry::Get();
    for (size_t i = 0; i < j.size(); ++i) {
        // A Scope adds its part to the JSON path until its block ends, so a bad argument in the
        // third action is reported below the list's own path as [2].args[0].
        ReadContext::Scope s(ctx, i);
        const auto& e = j[i];
        if (!e.is_object()) {
            ctx.Mismatch("an action {\"target\", \"call\", \"args\"}", e);
            continue;
        }
        // An unknown member is reported but does not drop the action, which is still read from its
        // other members.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "args") {
                ReadContext::Scope k(ctx, it.key());
                ctx.Error("an action has no member '" + it.key() + "'");
            }
        CallbackAction a;
        // The order of the tests matters: on a const JSON object, [] may not be used with a key
        // that is absent.
        if (!e.contains("call") || !e["call"].is_string()) {
            ctx.Error("an action needs \"call\": \"Type.Operation\"");
            continue;
        }
        a.call = e["call"].get<std::string>();
        {
            ReadContext::Scope k(ctx, "call");
            // The last dot separates the operation, so "A.B.Run" means the operation "Run" of the
            // type "A.B". A dot at either end would leave one of the names empty.
            size_t dot = a.call.rfind('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == a.call.size()) {
                ctx.Error("\"" + a.call + "\" is not of the form Type.Operation");
                continue;
            }
            std::string typeName = a.call.substr(0, dot), opName = a.call.substr(dot + 1);
            const TypeInfo* t = reg.Find(typeName);
            // The registry holds other categories too (PolyValue, for one); a name from one of
            // those is reported like an unknown one.
            if (!t || (t->Category() != TypeCategory::Component && t->Category() != TypeCategory::SceneObject)) {
                ctx.Error("there is no component type '" + typeName + "'");
                continue;
            }
            // Null tells InvokeActions to call the operation on the object and not on one of its
            // components.
            a.type = t->Category() == TypeCategory::SceneObject ? nullptr : t;
            a.op = t->FindOp(opName);
            if (!a.op) {
                std::string known;
                for (const auto& o : t->Ops()) known += (known.empty() ? "" : ", ") + o.name;
                ctx.Error(typeName + " has no operation '" + opName + "'" +
                          (known.empty() ? std::string() : " (it has: " + known + ")"));
                continue;
            }
        }
        if (!e.contains("target")) {
            ctx.Error("an action needs a \"target\" object");
            continue;
        }
        {
            ReadContext::Scope k(ctx, "target");
            bool empty = false;
            // A path that leads nowhere has been reported by ResolveRefObject, so the null test
            // below adds no message. An empty reference is not an error there, but an action
            // cannot do without a target, so it is reported here.
            SceneObject* o = detail::ResolveRefObject(e["target"], ctx, empty);
            if (empty) {
                ctx.Error("an action needs a \"target\" object");
                continue;
            }
            if (!o) continue;
            // This has to come after "call", which sets the type. The target is known to be a text
            // here, since an object was found by it.
            if (a.type && !o->GetComponent(*a.type)) {
                ctx.Error("the object '" + e["target"].get<std::string>() + "' has no " + a.type->Name());
                continue;
            }
            a.target = o;
        }
        if (e.contains("args")) {
            ReadContext::Scope k(ctx, "args");
            const auto& args = e["args"];
            if (a.op->invoke2) {
                // Both arguments of an operation of two are written in the action.
                if (!args.is_array() || args.size() != 2) {
                    ctx.Mismatch(std::string("a list of two arguments: [") + ValueKindName(a.op->arg) + ", " +
                                     ValueKindName(a.op->arg2) + "]",
                                 args);
                    continue;
                }
                // The flag carries a failure out of the inner loop, where a `continue` would move
                // on to the next argument instead of the next action.
                bool ok = true;
                for (size_t n = 0; n < 2 && ok; ++n) {
                    ReadContext::Scope at(ctx, n);
                    const ValueKind kind = n == 0 ? a.op->arg : a.op->arg2;
                    if (!ConvertArg(args[n], *a.op, n == 0 ? a.arg : a.arg2, kind)) {
                        ctx.Mismatch(ValueKindName(kind), args[n]);
                        ok = false;
                    }
                }
                if (!ok) continue;
                a.hasArg = true;
                list.actions_.push_back(std::move(a));
                continue;
            }
            // An empty array passes and counts as no argument, so "args": [] means the same as
            // leaving "args" out.
            if (!args.is_array() || args.size() > 1) {
                ctx.Mismatch("a list of at most one argument", args);
                continue;
            }
            if (args.size() == 1) {
                if (a.op->arg == ValueKind::None) {
                    ctx.Error(a.call + " takes no argument");
                    continue;
                }
                ReadContext::Scope first(ctx, size_t{0});
                if (!ConvertArg(args[0], *a.op, a.arg, a.op->arg)) {
                    std::string want = a.op->argEnum ? "one of the names of " + a.op->argEnum->Name()
                                                     : std::string(ValueKindName(a.op->arg));
                    ctx.Mismatch(want, args[0]);
                    continue;
                }
                a.hasArg = true;
            }
        }
        // A list carries at most one argument, so it cannot stand in for the two that are missing.
        if (!a.hasArg && a.op->invoke2) {
            ctx.Error(a.call + " needs two arguments: \"args\": [" + ValueKindName(a.op->arg) + ", " +
                      ValueKindName(a.op->arg2) + "]");
            continue;
        }
        if (!a.hasArg && a.op->arg != ValueKind::None) {
            // Whether the list's argument can fill the gap is settled here from the kinds alone:
            // an integer list may feed a float operation, a float list may not feed an integer
            // one. A list without an argument has the kind None, which matches nothing here, as
            // the operation's kind is not None.
            bool fromList = listArg_ == a.op->arg || (listArg_ == ValueKind::Int && a.op->arg == ValueKind::Float);
            if (!fromList) {
                ctx.Error(a.call + " needs an argument: \"args\": [" + ValueKindName(a.op->arg) + "]");
                continue;
            }
        }
        list.actions_.push_back(std::move(a));
    }
}

// Writes the form that ReadList takes. "args" is left out for an action without its own argument,
// so that it takes the list's again after reading. A target that is gone is written as null.
nlohmann::ordered_json CallbackListCodec::WriteList(const CallbackListBase& list) const {
    auto out = nlohmann::ordered_json::array();
    for (const auto& a : list.actions_) {
        nlohmann::ordered_json e;
        e["target"] = detail::WriteObjectPath(a.target.Get());
        e["call"] = a.call;
        if (a.hasArg) {
            auto json = [](const Value& value) {
                nlohmann::ordered_json v;
                std::visit(
                    [&](const auto& x) {
                        using X = std::decay_t<decltype(x)>;
                        // The empty alternative of Value has no JSON form, so it leaves v null.
                        if constexpr (!std::is_same_v<X, std::monostate>) v = x;
                    },
                    value);
                return v;
            };
            e["args"] = a.op && a.op->invoke2 ? nlohmann::ordered_json::array({json(a.arg), json(a.arg2)})
                                              : nlohmann::ordered_json::array({json(a.arg)});
        }
        out.push_back(std::move(e));
    }
    return out;
}

// The plain copy still points at the source's targets, so live ones are then passed through
// ctx.Map to get the object the copy should use. The type and op pointers refer to the registry
// and can be shared by both lists.
void CallbackListCodec::CopyList(const CallbackListBase& src, CallbackListBase& dst, CopyContext& ctx) const {
    dst.actions_ = src.actions_;
    for (auto& a : dst.actions_)
        if (SceneObject* t = a.target.Get()) a.target = static_cast<SceneObject*>(ctx.Map(t));
}

}  // namespace engine
