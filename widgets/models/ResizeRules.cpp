#include "widgets/models/ResizeRules.h"

namespace widgets {

namespace {

int EdgeOf(const ResizeRect& r, int edge)
{
    switch (edge) {
    case 1: return r.left;
    case 2: return r.top;
    case 3: return r.right;
    case 4: return r.bottom;
    default: return 0;
    }
}

} // namespace

void ResizeLayout::Init(std::vector<ResizeRule> rules, std::vector<ResizeRect> initial, ResizeRect client)
{
    m_rules = std::move(rules);
    m_initial = std::move(initial);
    m_initial.resize(m_rules.size());
    m_client = client;
}

std::vector<ResizeRect> ResizeLayout::Resize(ResizeRect client, const std::vector<bool>& visible) const
{
    std::vector<ResizeRect> out(m_rules.size());
    const auto initialOf = [&](int id) -> ResizeRect {
        if (id == 0)
            return m_client;
        for (std::size_t k = 0; k < m_rules.size(); ++k)
            if (m_rules[k].id == id)
                return m_initial[k];
        return {};
    };
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const ResizeRect& o = m_initial[i];
        ResizeRect& n = out[i];
        // The reference among the controls filled so far (this one included).
        const auto newOf = [&](int id) -> ResizeRect {
            if (id == 0)
                return client;
            for (std::size_t k = 0; k <= i; ++k)
                if (m_rules[k].id == id)
                    return out[k];
            return {};
        };
        const auto compute = [&](const EdgeRule& rule, int ownEdge) {
            const ResizeRect ri = initialOf(rule.reference), rn = newOf(rule.reference);
            const int own = EdgeOf(o, ownEdge);
            const bool horizontal = ownEdge == 1 || ownEdge == 3;
            switch (rule.mode) {
            case 1: return own + EdgeOf(rn, rule.edge) - EdgeOf(ri, rule.edge);
            case 2: {
                int e = horizontal ? ri.right - ri.left : ri.bottom - ri.top;
                const int nExt = horizontal ? rn.right - rn.left : rn.bottom - rn.top;
                if (e < 1)
                    e = 1;
                return EdgeOf(rn, rule.edge) + static_cast<int>(static_cast<long long>(own - EdgeOf(ri, rule.edge)) * nExt / e);
            }
            case 3: return n.left + (o.right - o.left);
            case 4: return n.top + (o.bottom - o.top);
            default: return 0;
            }
        };
        n.left = compute(m_rules[i].left, 1);
        n.top = compute(m_rules[i].top, 2);
        n.right = compute(m_rules[i].right, 3);
        n.bottom = compute(m_rules[i].bottom, 4);
    }
    std::vector<bool> collapsed(out.size(), false);
    const auto shown = [&](std::size_t k) { return k < visible.size() && visible[k]; };
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (std::size_t j = 0; j < i && !collapsed[i]; ++j)
            if (shown(i) && shown(j) && out[i].Intersects(out[j]))
                collapsed[i] = true;
        if (collapsed[i])
            out[i] = {};
    }
    return out;
}

} // namespace widgets
