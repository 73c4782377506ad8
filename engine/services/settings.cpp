/*
 * Turns JSON into a ServiceSettings value and reports what is wrong with it through a ReadContext.
 * The file-scope registrations tie JSON names to members, and the codecs read the members whose
 * JSON may take several forms. LoadServiceSettings calls ReadServiceSettings, which parses the
 * text and passes it to ReadServiceSettingsJson; that fills a default-built object through the
 * type registry and hands it to CheckServiceSettings. A problem does not end in failure: callers
 * get a complete object back, with defaults where nothing could be read.
 */
#include "engine/services/settings.h"

#include <cmath>
#include <optional>

#include "engine/content/files.h"
#include "engine/core/reflect.h"

namespace engine::services {

namespace {

template <class E>
struct Word {
    // Borrowed, not copied: the codecs at the end of the file pass string literals, which live as
    // long as the program.
    const char* text;
    E value;
};

// Reads an outcome field: a chance (number from 0 to 1, true, false) or a list of words.
template <class T, class E>
class OutcomesCodec final : public FieldCodec {
public:
    explicit OutcomesCodec(std::vector<Word<E>> words) : words_(std::move(words)) {}

    // Also serves Read as the text of what was expected, so the forms listed here must stay in
    // step with the branches there.
    std::string Describe() const override { return "a chance from 0 to 1, true, false or a list of " + Quoted(); }
    // Each branch writes to the field only once its input has proved valid, so a refused value
    // leaves the field as it was, which is the default when reading into a fresh object.
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        T& out = *static_cast<T*>(field);
        if (j.is_boolean()) {
            // Draw looks at the sequence first and uses the chance only when it is empty, so a
            // chance read from the file takes effect only once the list is gone.
            out.sequence.clear();
            out.chance = j.get<bool>() ? 1 : 0;
        } else if (j.is_number()) {
            double p = j.get<double>();
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            if (!(p >= 0 && p <= 1)) {
                ctx.Error("a chance is from 0 to 1, found " + DescribeJson(j));
                return;
            }
            out.sequence.clear();
            out.chance = p;
        } else if (j.is_array() && !j.empty()) {
            // An empty list does not get this far: it falls to the mismatch below, as an empty
            // sequence means "draw by chance" and could not stand for a list of outcomes.
            std::vector<E> sequence;
            for (size_t i = 0; i < j.size(); ++i) {
                const E* e = j[i].is_string() ? Find(j[i].get<std::string>()) : nullptr;
                if (!e) {
                    // The index joins the problem's path, so that the report points at the faulty
                    // word and not just at the list.
                    ReadContext::Scope s(ctx, i);
                    ctx.Mismatch(Words(), j[i]);
                    return;
                }
                sequence.push_back(*e);
            }
            // The chance keeps its former value, which has no effect while the sequence is not
            // empty.
            out.sequence = std::move(sequence);
        } else {
            ctx.Mismatch(Describe(), j);
        }
    }
    nlohmann::ordered_json Write(const void* field) const override {
        const T& v = *static_cast<const T*>(field);
        // The same precedence as Draw: a sequence hides the chance. A flag does not come back as a
        // flag; true was read as chance 1 and is written as that number.
        if (v.sequence.empty()) return v.chance;
        auto list = nlohmann::ordered_json::array();
        // Goes from outcome back to word. Each codec below lists every outcome of its enum once,
        // so each entry of the sequence gives exactly one word; an outcome added without a word
        // would drop out of the list here.
        for (E e : v.sequence)
            for (const auto& w : words_)
                if (w.value == e) list.push_back(w.text);
        return list;
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    }

private:
    // The result points into words_, which does not change after construction, so it stays valid
    // as long as the codec. Null means that the text is none of the words; case counts, so "OK" is
    // not "ok".
    const E* Find(const std::string& text) const {
        for (const auto& w : words_)
            if (text == w.text) return &w.value;
        return nullptr;
    }
    std::string Words() const { return "one of " + Quoted(); }
    std::string Quoted() const {
        std::string list;
        // The separator goes before every word but the first: for the fill words the result is
        // "ok", "no-fill", "error", quotes included.
        for (const auto& w : words_) list += std::string(list.empty() ? "" : ", ") + "\"" + w.text + "\"";
        return list;
    }
    std::vector<Word<E>> words_;
};

// Remote values: an object of keys and their texts, numbers or flags; each is held as text.
class RemoteValuesCodec final : public FieldCodec {
public:
    std::string Describe() const override { return "an object of keys and their values"; }
    // A value that is not an object leaves the field untouched; an object replaces the whole list,
    // even when some of its entries are refused.
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& out = *static_cast<RemoteValues*>(field);
        if (!j.is_object()) {
            ctx.Mismatch(Describe(), j);
            return;
        }
        // Without this, the entries read would be added after those already held, and a key could
        // appear twice.
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const nlohmann::json& v = it.value();
            // Whole numbers and fractions take separate paths, and the integer test must come
            // first because is_number is true for both: 30 becomes "30", 0.5 becomes "0.5", and
            // true becomes "true".
            std::string text;
            if (v.is_string()) text = v.get<std::string>();
            else if (v.is_boolean()) text = v.get<bool>() ? "true" : "false";
            else if (v.is_number_integer()) text = std::to_string(v.get<int64_t>());
            else if (v.is_number()) text = v.dump();
            else {
                ReadContext::Scope s(ctx, it.key());
                ctx.Mismatch("a text, a number, true or false", v);
                // Only this entry is lost; the loop goes on, unlike the list of outcomes, where
                // one bad word refuses the whole list.
                continue;
            }
            out.emplace_back(it.key(), std::move(text));
        }
    }
    // Every value is written as a text, so a 30 in the file comes out as "30". Reading that again
    // gives the same held text.
    nlohmann::ordered_json Write(const void* field) const override {
        auto out = nlohmann::ordered_json::object();
        for (const auto& [k, v] : *static_cast<const RemoteValues*>(field)) out[k] = v;
        return out;
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<RemoteValues*>(dst) = *static_cast<const RemoteValues*>(src);
    }
};

// The numbers are spelled out and not taken from the enumerators, so a change to the enum's values
// has to be repeated here by hand.
EnumRegistration<ConsentGeography> consentNames("ConsentGeography",
                                                {{"unknown", 0}, {"gdpr", 1}, {"other", 2}},
    "Where the local ad service places the player for the consent rules.");
EnumRegistration<DependencyStatus> dependencyNames("DependencyStatus", {{"available", 0},
                                                                        {"unavailable-disabled", 1},
                                                                        {"unavailable-invalid", 2},
                                                                        {"unavailable-missing", 3},
                                                                        {"unavailable-permission", 4},
                                                                        {"unavailable-updating", 5},
                                                                        {"unavailable-update-required", 6},
                                                                        {"unavailable-other", 7}},
    "The outcome of the local analytics service's start-up check.");

// The registrations are namespace-scope objects whose constructors run before main, so the types
// are known without any call to set them up. The strings given to Field are the keys of the
// settings file: renaming one changes the file format, while renaming a member does not.
TypeRegistration<AdLoadSettings> adLoadType("AdLoadSettings", [](auto& t) {
    t.Describe("How the local ad service loads one ad of a format: how long it takes, whether it fills, what "
               "it earns.");
    t.Field("loadLatency", &AdLoadSettings::loadLatency);
    t.Field("fill", &AdLoadSettings::fill);
    t.Field("seed", &AdLoadSettings::seed);
    t.Field("revenue", &AdLoadSettings::revenue);
    t.Field("network", &AdLoadSettings::network);
    t.Field("waterfall", &AdLoadSettings::waterfall);
});
TypeRegistration<FullScreenAdSettings> fullScreenType("FullScreenAdSettings", [](auto& t) {
    t.Describe("A full-screen ad of the local ad service: whether it displays and how long it stays up.");
    // The template keyword is needed because t is an auto parameter: without it the compiler would
    // take the < after Base as a comparison.
    t.template Base<AdLoadSettings>();
    t.Field("displayFailure", &FullScreenAdSettings::displayFailure);
    t.Field("closeAfter", &FullScreenAdSettings::closeAfter);
    t.Field("duration", &FullScreenAdSettings::duration);
    t.Field("expireAfter", &FullScreenAdSettings::expireAfter);
    t.Field("backgroundWhileShown", &FullScreenAdSettings::backgroundWhileShown);
});
TypeRegistration<RewardedAdSettings> rewardedType("RewardedAdSettings", [](auto& t) {
    t.Describe("A rewarded ad of the local ad service: whether it grants its reward, and what the "
               "reward is.");
    // Bases chain: a rewarded ad takes in the full-screen fields and, through them, the loading
    // fields, all in one flat JSON object, as "rewardGranted" and "seed" stand side by side in the
    // header's example.
    t.template Base<FullScreenAdSettings>();
    t.Field("rewardGranted", &RewardedAdSettings::rewardGranted);
    t.Field("rewardLabel", &RewardedAdSettings::rewardLabel);
    t.Field("rewardAmount", &RewardedAdSettings::rewardAmount);
    t.Field("placementRewards", &RewardedAdSettings::placementRewards);
});
TypeRegistration<AdViewSettings> adViewType("AdViewSettings", [](auto& t) {
    t.Describe("A banner or medium rectangle of the local ad service, and how often it refreshes.");
    t.template Base<AdLoadSettings>();
    t.Field("refresh", &AdViewSettings::refresh);
});
TypeRegistration<MediationSettings> mediationType("MediationSettings", [](auto& t) {
    t.Describe("The local ad mediation service: its start, the player's country and consent, and each ad "
               "format.");
    t.Field("initLatency", &MediationSettings::initLatency);
    t.Field("countryCode", &MediationSettings::countryCode);
    t.Field("consentGeography", &MediationSettings::consentGeography);
    t.Field("interstitial", &MediationSettings::interstitial);
    t.Field("rewarded", &MediationSettings::rewarded);
    t.Field("banner", &MediationSettings::banner);
    t.Field("mrec", &MediationSettings::mrec);
});
TypeRegistration<AppOpenSettings> appOpenType("AppOpenSettings", [](auto& t) {
    t.Describe("The local app-open ad service: its start and its ad.");
    t.template Base<FullScreenAdSettings>();
    t.Field("initLatency", &AppOpenSettings::initLatency);
    t.Field("currency", &AppOpenSettings::currency);
});
TypeRegistration<AnalyticsSettings> analyticsType("AnalyticsSettings", [](auto& t) {
    t.Describe("The local analytics service: the outcome of its start-up check and how long it takes.");
    t.Field("dependencyStatus", &AnalyticsSettings::dependencyStatus);
    t.Field("dependencyDelay", &AnalyticsSettings::dependencyDelay);
});
TypeRegistration<RemoteConfigSettings> remoteType("RemoteConfigSettings", [](auto& t) {
    t.Describe("The local remote configuration: how a fetch goes and the values it brings.");
    t.Field("fetchLatency", &RemoteConfigSettings::fetchLatency);
    t.Field("fetchFailure", &RemoteConfigSettings::fetchFailure);
    t.Field("seed", &RemoteConfigSettings::seed);
    t.Field("values", &RemoteConfigSettings::values);
    t.Field("minimumFetchInterval", &RemoteConfigSettings::minimumFetchInterval);
});
TypeRegistration<ServiceSettings> settingsType("ServiceSettings", [](auto& t) {
    t.Describe("How the local services behave (content/services.json): ads, analytics and remote "
               "configuration.");
    t.Field("mediation", &ServiceSettings::mediation);
    t.Field("appOpen", &ServiceSettings::appOpen);
    t.Field("analytics", &ServiceSettings::analytics);
    t.Field("remoteConfig", &ServiceSettings::remoteConfig);
});

// Checks of values that their type alone does not rule out. A value that fails gets its default
// back, so that the file's other values still apply.
class Checker {
public:
    // Holds a reference only, so the context has to outlive the checker.
    explicit Checker(ReadContext& ctx) : ctx_(ctx) {}

    // Zero passes, as several times use it for "never". NaN fails the comparison and infinity the
    // finite test, so both fall back as a negative number does.
    void NotNegative(const char* field, double& value, double fallback) {
        if (value >= 0 && std::isfinite(value)) return;
        Report(field, "must be 0 or more, found " + Number(value));
        value = fallback;
    }
    // Compares with the plain range A to Z, so the locale plays no part. With a count of 2, "us"
    // fails by its letters and "USA" by its length; either is reported and replaced by the
    // fallback.
    void Letters(const char* field, std::string& value, size_t count, const std::string& fallback) {
        bool ok = value.size() == count;
        for (char c : value) ok = ok && c >= 'A' && c <= 'Z';
        if (ok) return;
        Report(field, "must be " + std::to_string(count) + " capital letters, found \"" + value + "\"");
        value = fallback;
    }
    void NotEmpty(const char* field, std::string& value, const std::string& fallback) {
        if (!value.empty()) return;
        Report(field, "must not be empty");
        value = fallback;
    }

    // The fallback d comes from the same member of a default ServiceSettings, so each format falls
    // back to its own defaults. The fill needs no check here, as its codec has already refused
    // chances out of range.
    void Load(AdLoadSettings& s, const AdLoadSettings& d) {
        NotNegative("loadLatency", s.loadLatency, d.loadLatency);
        NotNegative("revenue", s.revenue, d.revenue);
        NotEmpty("network", s.network, d.network);
    }
    void FullScreen(FullScreenAdSettings& s, const FullScreenAdSettings& d) {
        Load(s, d);
        NotNegative("closeAfter", s.closeAfter, d.closeAfter);
        NotNegative("duration", s.duration, d.duration);
        NotNegative("expireAfter", s.expireAfter, d.expireAfter);
        // Must follow the checks above, so that two valid numbers are compared. The duration is
        // raised to closeAfter and not set to its default, which could still be too short: a
        // rewarded ad given only a duration of 4 has the default closeAfter of 5, so it is
        // reported and becomes 5.
        if (s.duration < s.closeAfter) {
            Report("duration", "must be at least closeAfter (" + Number(s.closeAfter) + "), found " + Number(s.duration));
            s.duration = s.closeAfter;
        }
    }
    void Rewarded(RewardedAdSettings& s, const RewardedAdSettings& d) {
        FullScreen(s, d);
        // An integer, so NotNegative, which takes a double by reference, cannot be used. An amount
        // of 0 is allowed.
        if (s.rewardAmount < 0) {
            Report("rewardAmount", "must be 0 or more, found " + std::to_string(s.rewardAmount));
            s.rewardAmount = d.rewardAmount;
        }
    }
    void View(AdViewSettings& s, const AdViewSettings& d) {
        Load(s, d);
        NotNegative("refresh", s.refresh, d.refresh);
    }

    // Runs `check` inside the member `name`.
    template <class F>
    void In(const char* name, F check) {
        // The scope lasts while the check runs, so nested calls build up the path: a bad latency
        // is reported under mediation, then interstitial, then loadLatency.
        ReadContext::Scope scope(ctx_, name);
        check();
    }

private:
    // Adds the field's own name to the path for this one message; the enclosing members come from
    // In.
    void Report(const char* field, const std::string& message) {
        ReadContext::Scope scope(ctx_, field);
        ctx_.Error(message);
    }
    // Formats as JSON, so the number in a message looks as it would in a settings file: 0.5 and
    // not the 0.500000 of std::to_string.
    static std::string Number(double v) { return nlohmann::json(v).dump(); }
    ReadContext& ctx_;
};

}  // namespace

// Changes the settings in place, and can be run on an object filled in any way, since it compares
// with fresh defaults and not with what the file said.
void CheckServiceSettings(ServiceSettings& s, ReadContext& ctx) {
    // Built by the constructors, so it holds the defaults that differ by format, such as
    // closeAfter 5 for rewarded ads against 1.5 for interstitials.
    const ServiceSettings d;
    Checker c(ctx);
    c.In("mediation", [&] {
        MediationSettings& m = s.mediation;
        c.NotNegative("initLatency", m.initLatency, d.mediation.initLatency);
        c.Letters("countryCode", m.countryCode, 2, d.mediation.countryCode);
        c.In("interstitial", [&] { c.FullScreen(m.interstitial, d.mediation.interstitial); });
        c.In("rewarded", [&] { c.Rewarded(m.rewarded, d.mediation.rewarded); });
        c.In("banner", [&] { c.View(m.banner, d.mediation.banner); });
        c.In("mrec", [&] { c.View(m.mrec, d.mediation.mrec); });
    });
    c.In("appOpen", [&] {
        c.FullScreen(s.appOpen, d.appOpen);
        c.NotNegative("initLatency", s.appOpen.initLatency, d.appOpen.initLatency);
        c.Letters("currency", s.appOpen.currency, 3, d.appOpen.currency);
    });
    c.In("analytics", [&] { c.NotNegative("dependencyDelay", s.analytics.dependencyDelay, d.analytics.dependencyDelay); });
    c.In("remoteConfig", [&] {
        c.NotNegative("fetchLatency", s.remoteConfig.fetchLatency, d.remoteConfig.fetchLatency);
        c.NotNegative("minimumFetchInterval", s.remoteConfig.minimumFetchInterval, d.remoteConfig.minimumFetchInterval);
    });
}

// Runs after the members are built, so these values replace the ones that mrec shares with the
// banner: revenue goes from 0.0004 to 0.001 and loadLatency from 0.8 to 1. The checks' fallbacks
// for mrec follow from here too.
MediationSettings::MediationSettings() {
    mrec.revenue = 0.001;
    mrec.loadLatency = 1;
}

// Gives the enumerator's spelling, not the word of the settings file, which is "gdpr" where this
// says "Gdpr".
const char* ConsentGeographyName(ConsentGeography g) {
    switch (g) {
        case ConsentGeography::Unknown: return "Unknown";
        case ConsentGeography::Gdpr: return "Gdpr";
        case ConsentGeography::Other: return "Other";
    }
    // Reached only by a number cast to the enum that matches no enumerator. The switch has no
    // default, so that a compiler can warn when a new enumerator lacks a case.
    return "Unknown";
}

const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// Starts from defaults and overwrites what the JSON gives, so a missing key needs no handling of
// its own.
ServiceSettings ReadServiceSettingsJson(const nlohmann::json& j, ReadContext& ctx) {
    ServiceSettings s;
    const TypeInfo* type = TypeRegistry::Get().Find<ServiceSettings>();
    if (!type) return s;
    // The test for the key has to come before the lookup, because operator[] on a const JSON
    // object must not be used with a key that is absent. A wrong type is reported as an error, yet
    // the fields are read all the same.
    if (j.is_object() && j.contains("type") && j["type"] != "ServiceSettings") {
        ReadContext::Scope scope(ctx, "type");
        ctx.Error("is " + DescribeJson(j["type"]) + ", not \"ServiceSettings\"");
    }
    ReadFields(*type, &s, j, ctx, {"type"});
    // Input that is not an object has set no fields, so there is nothing to check beyond the
    // defaults.
    if (j.is_object()) CheckServiceSettings(s, ctx);
    return s;
}

// Failing to read or to parse the file adds one error and gives plain defaults, so a caller tells
// that case from an empty object only by the context.
ServiceSettings ReadServiceSettings(const std::filesystem::path& file, ReadContext& ctx) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        ctx.Error("cannot be read");
        return {};
    }
    // The content's own parser: it also refuses numbers beyond every type (1e400) and deep nesting,
    // where the JSON library's parse throws more than parse errors.
    std::string error;
    // Empty when parsing fails, with the reason in error; the message built from it continues the
    // file's name, hence its "is".
    std::optional<nlohmann::json> j = ParseJson(text, &error);
    if (!j) {
        ctx.Error("is " + error);
        return {};
    }
    return ReadServiceSettingsJson(*j, ctx);
}

// Problems carry displayName and not the path. The context ends with this call, so the caller does
// not learn whether there were errors; one that needs to know calls ReadServiceSettings with its
// own context, as ServicesSystem::LoadSettings does.
ServiceSettings LoadServiceSettings(const std::filesystem::path& file, const std::string& displayName) {
    ReadContext ctx(displayName);
    ServiceSettings s = ReadServiceSettings(file, ctx);
    for (const auto& p : ctx.Problems()) log::Write(p.level, p.ToString());
    return s;
}

}  // namespace engine::services

namespace engine {

using services::Fill;
using services::Failure;
using services::Grant;

// Defined in namespace engine, where the template is declared. The static inside is built at the
// first call, so the codec is ready even when another static's constructor asks for it. A chance
// yields only Ok or NoFill; Error can come only from a list.
const FieldCodec& CustomCodec<services::FillOutcomes>::Get() {
    static const services::OutcomesCodec<services::FillOutcomes, Fill> codec(
        {{"ok", Fill::Ok}, {"no-fill", Fill::NoFill}, {"error", Fill::Error}});
    return codec;
}
// The chance is that of failing, so in the file true or 1 means that every attempt fails, while
// the word "ok" stands for Failure::No.
const FieldCodec& CustomCodec<services::FailureOutcomes>::Get() {
    static const services::OutcomesCodec<services::FailureOutcomes, Failure> codec(
        {{"ok", Failure::No}, {"fail", Failure::Yes}});
    return codec;
}
// A chance chooses between Granted and Withheld alone; "twice" and "late" have to be asked for in
// a list, such as ["granted", "late"], where the first reward is on time and all later ones are
// late.
const FieldCodec& CustomCodec<services::GrantOutcomes>::Get() {
    static const services::OutcomesCodec<services::GrantOutcomes, Grant> codec(
        {{"granted", Grant::Granted}, {"withheld", Grant::Withheld}, {"twice", Grant::Twice}, {"late", Grant::Late}});
    return codec;
}
// Serves every member of type RemoteValues, so the rewards by placement are read by the same rules
// as the remote configuration's values.
const FieldCodec& CustomCodec<services::RemoteValues>::Get() {
    static const services::RemoteValuesCodec codec;
    return codec;
}

}  // namespace engine
