// The ray tree over the level's fixed volumes.
#include "platform/physics_internal.h"

namespace eng {

void RayTree::Build(const std::vector<Proxy*>& all) {
  nodes.clear();
  wide.clear();
  looseWide.clear();
  items.clear();
  loose.clear();
  fixed.clear();
  // Room for every volume as a loose one: a rebuild after a volume starts
  // moving (in a frame) fills what is there.
  if (loose.capacity() < all.size()) loose.reserve(all.size() + all.size() / 2);
  btVector3 smin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), smax = -smin;
  for (Proxy* p : all) {
    if (!p->co->getBroadphaseHandle()) continue;
    bool isFixed = (p->kind == Kind::Static || p->kind == Kind::Trigger) && !p->mobile;
    if (isFixed) {
      fixed.push_back(p);
    } else {
      loose.emplace_back();
      loose.back().shape.proxy = p;
      loose.back().live = true;
    }
    smin.setMin(Box(p).m_aabbMin);
    smax.setMax(Box(p).m_aabbMax);
  }
  // Floors and long walls span the level: inside the tree they would make
  // every node near the root as big as the level. Rays test them directly.
  float level2 = (smax - smin).length2();
  auto huge = [level2](Proxy* p) { return (Box(p).m_aabbMax - Box(p).m_aabbMin).length2() > level2 * 0.0625f; };
  for (Proxy* p : fixed) {
    if (!huge(p)) continue;
    loose.emplace_back();
    loose.back().shape.From(p);
    loose.back().live = false;
  }
  fixed.erase(std::remove_if(fixed.begin(), fixed.end(), huge), fixed.end());
  for (size_t i = 0; i < loose.size(); ++i) {
    if (loose[i].live) continue;
    if (looseWide.empty() || looseWide.back().valid == 0xf) looseWide.push_back({});
    Wide& w = looseWide.back();
    int lane = w.valid == 0 ? 0 : w.valid == 1 ? 1 : w.valid == 3 ? 2 : 3;
    for (int a = 0; a < 3; ++a) {
      w.mn[a][lane] = loose[i].shape.mn[a];
      w.mx[a][lane] = loose[i].shape.mx[a];
    }
    w.child[lane] = static_cast<int>(i);
    w.valid |= 1 << lane;
  }
  if (fixed.empty()) return;
  areas.resize(fixed.size() + 1);
  nodes.reserve(fixed.size() * 2);
  nodes.push_back({});
  Split(0, 0, static_cast<int>(fixed.size()), 0);
  items.resize(fixed.size());
  for (size_t i = 0; i < fixed.size(); ++i) items[i].From(fixed[i]);
  wide.reserve(nodes.size() / 2 + 1);
  Fold(0);
}

int RayTree::Fold(int b) {
  struct Kid {
    int node;   // binary node, or -1 for a single item
    int first;  // the item then
    float area;
  };
  auto kidOf = [this](int n) { return Kid{n, 0, Area(nodes[n])}; };
  auto itemKid = [this](int k) { return Kid{-1, k, Area(items[k].mn, items[k].mx)}; };
  Kid kids[4];
  int k = 0;
  kids[k++] = kidOf(b);
  while (k < 4) {
    int open = -1;
    for (int i = 0; i < k; ++i) {
      if (kids[i].node < 0) continue;
      const Node& n = nodes[kids[i].node];
      if (n.count == 1 || n.count > 4 - k + 1) continue;
      if (open < 0 || kids[i].area > kids[open].area) open = i;
    }
    if (open < 0) break;
    const Node& n = nodes[kids[open].node];
    if (n.count == 0) {
      kids[open] = kidOf(n.first);
      kids[k++] = kidOf(n.first + 1);
    } else {
      for (int i = 1; i < n.count; ++i) kids[k++] = itemKid(n.first + i);
      kids[open] = itemKid(n.first);
    }
  }
  // Opened items sit in their leaf's order, which the walk keeps on ties.
  int w = static_cast<int>(wide.size());
  wide.push_back({});
  Wide out{};
  for (int i = 0; i < k; ++i) {
    const Kid& c = kids[i];
    for (int a = 0; a < 3; ++a) {
      out.mn[a][i] = c.node >= 0 ? nodes[c.node].mn[a] : items[c.first].mn[a];
      out.mx[a][i] = c.node >= 0 ? nodes[c.node].mx[a] : items[c.first].mx[a];
    }
  }
  out.valid = (1 << k) - 1;
  for (int i = 0; i < k; ++i) {
    const Kid& c = kids[i];
    if (c.node < 0) {
      out.child[i] = c.first;
      out.count[i] = 1;
    } else if (nodes[c.node].count > 0) {
      out.child[i] = nodes[c.node].first;
      out.count[i] = nodes[c.node].count;
    } else {
      out.child[i] = Fold(c.node);
      out.count[i] = 0;
    }
  }
  wide[w] = out;
  return w;
}

void RayTree::SortAlong(int begin, int end, int axis) {
  std::sort(fixed.begin() + begin, fixed.begin() + end, [axis](const Proxy* a, const Proxy* b) {
    return Centre(a, axis) < Centre(b, axis);
  });
}

void RayTree::Split(int node, int begin, int end, int depth) {
  Node n{};
  btVector3 nmn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), nmx = -nmn;
  float cmn[3] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
  float cmx[3] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
  for (int k = begin; k < end; ++k) {
    nmn.setMin(Box(fixed[k]).m_aabbMin);
    nmx.setMax(Box(fixed[k]).m_aabbMax);
    for (int i = 0; i < 3; ++i) {
      float c = Centre(fixed[k], i);
      cmn[i] = std::min(cmn[i], c);
      cmx[i] = std::max(cmx[i], c);
    }
  }
  for (int i = 0; i < 3; ++i) {
    n.mn[i] = nmn[i];
    n.mx[i] = nmx[i];
  }
  const int count = end - begin;
  if (count <= 2) {
    n.first = begin;
    n.count = count;
    nodes[node] = n;
    return;
  }
  // The split with the least expected cost (a box test costs about two
  // node tests); a deep tree falls back to halves, so the walk's stack
  // stays bounded whatever the level looks like.
  constexpr float kNodeCost = 1.0f, kItemCost = 2.0f;
  constexpr int kMaxLeaf = 4;
  int bestAxis = -1, bestAt = 0;
  float bestCost = BT_LARGE_FLOAT;
  if (depth < 32) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!(cmx[axis] > cmn[axis])) continue;
      SortAlong(begin, end, axis);
      btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
      for (int k = end - 1; k > begin; --k) {  // areas right of each cut
        mn.setMin(Box(fixed[k]).m_aabbMin);
        mx.setMax(Box(fixed[k]).m_aabbMax);
        areas[k - begin] = Area(mn, mx);
      }
      mn.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
      mx = -mn;
      for (int k = begin; k < end - 1; ++k) {  // cut after item k
        mn.setMin(Box(fixed[k]).m_aabbMin);
        mx.setMax(Box(fixed[k]).m_aabbMax);
        int left = k - begin + 1;
        float cost = Area(mn, mx) * static_cast<float>(left) +
                     areas[k + 1 - begin] * static_cast<float>(count - left);
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestAt = k + 1;
        }
      }
    }
  }
  float area = Area(nmn, nmx);
  if (bestAxis >= 0 && count <= kMaxLeaf && area > 0 &&
      kItemCost * static_cast<float>(count) <= kNodeCost + kItemCost * bestCost / area) {
    n.first = begin;
    n.count = count;
    nodes[node] = n;
    return;
  }
  if (bestAxis < 0) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (cmx[i] - cmn[i] > cmx[axis] - cmn[axis]) axis = i;
    bestAxis = axis;
    bestAt = (begin + end) / 2;
  }
  SortAlong(begin, end, bestAxis);
  n.first = static_cast<int>(nodes.size());
  n.count = 0;
  nodes[node] = n;
  nodes.push_back({});
  nodes.push_back({});
  Split(n.first, begin, bestAt, depth + 1);
  Split(n.first + 1, bestAt, end, depth + 1);
}

void RayTree::Cast(NearestRay& ray) const {
#if defined(__SSE__)
  Lanes lanes(ray);
  for (const Loose& l : loose) {
    if (!l.live) break;  // the fixed ones come last, four at a time below
    const btBroadphaseProxy& b = Box(l.shape.proxy);
    if (ray.Crosses(b.m_aabbMin.m_floats, b.m_aabbMax.m_floats)) ray.Test(l.shape.proxy);
  }
  for (const Wide& w : looseWide) {
    // Boxes passed against an older (longer) nearest hit can only be
    // turned down by the exact test: the same hits as one by one.
    float t[4];
    int mask = lanes.Test(w, ray.best, t);
    for (int i = 0; i < 4; ++i)
      if ((mask >> i) & 1) ray.Test(loose[w.child[i]].shape);
  }
  if (nodes.empty()) return;
  CastWide(ray, lanes);
#else
  for (const Loose& l : loose) {
    const btBroadphaseProxy& b = Box(l.shape.proxy);
    if (!ray.Crosses(b.m_aabbMin.m_floats, b.m_aabbMax.m_floats)) continue;
    if (l.live) ray.Test(l.shape.proxy);
    else ray.Test(l.shape);
  }
  if (nodes.empty()) return;
  CastBinary(ray);
#endif
}

#if defined(__SSE__)
void RayTree::CastWide(NearestRay& ray, const Lanes& lanes) const {
  struct Entry {
    int node;   // a wide node, or a leaf's first item
    int count;  // items in the leaf, 0 for a wide node
    float t;
  };
  constexpr int kStack = 256;
  Entry stack[kStack];
  int sp = 0;
  stack[sp++] = {0, 0, 0.0f};
  while (sp > 0) {
    Entry e = stack[--sp];
    if (e.t > ray.best) continue;  // a nearer hit was found meanwhile
    if (e.count == 1) {  // its box passed in its lane
      ray.Test(items[e.node]);
      continue;
    }
    if (e.count > 0) {
      for (int k = e.node; k < e.node + e.count; ++k) {
        const RayShape& s = items[k];
        if (ray.Crosses(s.mn.m_floats, s.mx.m_floats)) ray.Test(s);
      }
      continue;
    }
    if (sp + 4 > kStack) continue;
    float t[4];
    int mask = lanes.Test(wide[e.node], ray.best, t);
    if (!mask) continue;
    const Wide& w = wide[e.node];
    // Farthest pushed first, so the nearest is walked first.
    int order[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      if (!((mask >> i) & 1)) continue;
      int j = n++;
      while (j > 0 && t[order[j - 1]] <= t[i]) {
        order[j] = order[j - 1];
        --j;
      }
      order[j] = i;
    }
    for (int j = 0; j < n; ++j) {
      int i = order[j];
      stack[sp++] = {w.child[i], w.count[i], t[i]};
    }
  }
}
#endif

void RayTree::CastBinary(NearestRay& ray) const {
  struct Entry {
    int node;
    float t;
  };
  constexpr int kStack = 128;
  Entry stack[kStack];
  int sp = 0;
  float t0;
  if (!ray.Crosses(nodes[0].mn, nodes[0].mx, t0)) return;
  stack[sp++] = {0, t0};
  while (sp > 0) {
    Entry e = stack[--sp];
    if (e.t > ray.best) continue;  // a nearer hit was found meanwhile
    const Node& n = nodes[e.node];
    if (n.count > 0) {
      for (int k = n.first; k < n.first + n.count; ++k) {
        const RayShape& s = items[k];
        if (ray.Crosses(s.mn.m_floats, s.mx.m_floats)) ray.Test(s);
      }
      continue;
    }
    if (sp + 2 > kStack) continue;
    // Near child on top: its hits shorten the ray for the far one.
    float ta, tb;
    const Node& a = nodes[n.first];
    const Node& b = nodes[n.first + 1];
    bool ha = ray.Crosses(a.mn, a.mx, ta);
    bool hb = ray.Crosses(b.mn, b.mx, tb);
    // Without branches: the walk's turns are what a processor cannot guess.
    bool swap = hb && (!ha || tb < ta);
    int nearNode = n.first + (swap ? 1 : 0);
    float nearT = swap ? tb : ta, farT = swap ? ta : tb;
    stack[sp] = {2 * n.first + 1 - nearNode, farT};
    sp += (ha && hb) ? 1 : 0;
    stack[sp] = {nearNode, nearT};
    sp += (ha || hb) ? 1 : 0;
  }
}

}  // namespace eng
