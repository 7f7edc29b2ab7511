/*
 * Lists, adds, renames and deletes entries of the world's subject array in place, so a change
 * shows in the next request without a separate save step. The four handlers share one
 * SubjectState, which the route lambdas keep alive and which refers to the array instead of
 * copying it. New subjects can only go under three fixed parents, and their codes are derived from
 * the siblings already there.
 */
#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <memory>

// The garment shop's account subjects: settlement accounts under "10", expense
// subjects under "6403", other income under "6003". A child's code is its
// parent's code and two digits. Parameters travel in the query.
//   GET    base/subject/list  par_code, sys
//   POST   base/subject/list  par_code, name → the new subject
//   PUT    base/subject/list  code, name     → the renamed subject
//   DELETE base/subject/list  code (system subjects stay)
namespace {

using Json = nlohmann::ordered_json;

// Holds a reference, so the world must outlive the routes. A pointer from find() points into the
// array and must not be kept across an add or a remove, which can move the elements.
struct SubjectState {
    Json &subjects;

    Json *find(const std::string &code) {
        for (auto &s : subjects)
            if (s.value("code", std::string()) == code)
                return &s;
        return nullptr;
    }
};

// The subject is const here, so [] cannot create a missing key: each stored subject must already
// have the five keys read below. That is why add() fills them all.
Json info(const Json &s) {
    Json out;
    out["code"] = s["code"];
    out["firm_id"] = 10001;
    out["name"] = s["name"];
    out["sort_id"] = s["sort_id"];
    out["sys"] = s["sys"];
    out["type_id"] = s["type_id"];
    return out;
}

std::string query(const SandboxRequest &r, const char *key) {
    return r.queryValue(QLatin1String(key)).trimmed().toStdString();
}

// Matches the parent code exactly, so only direct children are returned. Without par_code, the
// subjects with an empty or absent parent code are listed.
SandboxReply list(const SubjectState &st, const SandboxRequest &r) {
    const std::string par = query(r, "par_code");
    const bool sysOnly = r.queryValue(QStringLiteral("sys")) == QLatin1String("true");
    Json ls = Json::array();
    for (const auto &s : st.subjects) {
        if (s.value("par_code", std::string()) != par || (sysOnly && !s.value("sys", false)))
            continue;
        Json row = info(s);
        row["link_id"] = s["link_id"];
        ls.push_back(row);
    }
    Json data;
    data["ls"] = ls;
    data["par_code"] = par;
    return SandboxReply::ok(data);
}

SandboxReply add(SubjectState &st, const SandboxRequest &r) {
    const std::string par = query(r, "par_code");
    const std::string name = query(r, "name");
    if (name.empty())
        return SandboxReply::refusal(QStringLiteral("必须输入科目名称!"));
    if (par != "10" && par != "6403" && par != "6003")
        return SandboxReply::refusal(QStringLiteral("上级科目不存在"));
    // One pass over the siblings both refuses a duplicate name and finds the highest code and sort
    // number in use.
    int last = 0;
    int sort = 0;
    for (const auto &s : st.subjects) {
        if (s.value("par_code", std::string()) != par)
            continue;
        if (s.value("name", std::string()) == name)
            return SandboxReply::refusal(QStringLiteral("科目名称已存在"));
        // For parent "6403" and code "640307" the rest is "07", read as 7. Both substr and stoi
        // throw on a code that is too short or has no digits there, so stored child codes must
        // keep this form.
        last = std::max(last, std::stoi(s.value("code", std::string()).substr(par.size())));
        sort = std::max(sort, s.value("sort_id", 0));
    }
    // The suffix has two digits, so 99 is the last one possible. Counting goes on from the highest
    // code, so gaps left by deleted subjects lower down are not filled.
    if (last >= 99)
        return SandboxReply::refusal(QStringLiteral("下级科目已满"));
    // After 7 comes "08", after 12 comes "13"; the padding keeps child codes equally long.
    const std::string suffix = (last + 1 < 10 ? "0" : "") + std::to_string(last + 1);
    Json s;
    s["par_code"] = par;
    s["code"] = par + suffix;
    s["name"] = name;
    s["sys"] = false;
    s["sort_id"] = sort + 1;
    s["type_id"] = par == "10" ? 1 : par == "6003" ? 2 : 3;
    s["link_id"] = 0;
    st.subjects.push_back(s);
    return SandboxReply::ok(info(s));
}

SandboxReply rename(SubjectState &st, const SandboxRequest &r) {
    const std::string name = query(r, "name");
    // The code is looked up before the name is checked, so an unknown code is reported first even
    // when the name is empty too.
    Json *s = st.find(query(r, "code"));
    if (!s)
        return SandboxReply::refusal(QStringLiteral("科目不存在"));
    if (name.empty())
        return SandboxReply::refusal(QStringLiteral("必须输入科目名称!"));
    (*s)["name"] = name;
    return SandboxReply::ok(info(*s));
}

SandboxReply remove(SubjectState &st, const SandboxRequest &r) {
    const std::string code = query(r, "code");
    for (size_t i = 0; i < st.subjects.size(); ++i) {
        if (st.subjects[i].value("code", std::string()) != code)
            continue;
        if (st.subjects[i].value("sys", false))
            return SandboxReply::refusal(QStringLiteral("系统科目不能删除"));
        // Erasing shifts the later elements, so the loop must end here and not go on with the old
        // index.
        st.subjects.erase(st.subjects.begin() + long(i));
        return SandboxReply::ok();
    }
    return SandboxReply::refusal(QStringLiteral("科目不存在"));
}

} // namespace

void register_subject(SandboxServer &server) {
    auto st = std::make_shared<SubjectState>(SubjectState{SandboxWorld::of(server).subjects});
    const QString path = QStringLiteral("base/subject/list");
    server.route(QStringLiteral("GET"), path, [st](const SandboxRequest &r) { return list(*st, r); });
    server.route(QStringLiteral("POST"), path, [st](const SandboxRequest &r) { return add(*st, r); });
    server.route(QStringLiteral("PUT"), path, [st](const SandboxRequest &r) { return rename(*st, r); });
    server.route(QStringLiteral("DELETE"), path, [st](const SandboxRequest &r) { return remove(*st, r); });
}
