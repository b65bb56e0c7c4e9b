/*
 * Builds simple models from tubes, ellipsoids, boxes and quads, and carries models to and from
 * glTF. WriteModel gives each part that has geometry a mesh and a node of its name; each piece
 * becomes a primitive whose material name carries its slot, so the slot survives the round trip.
 * LoadModel and ReadModel differ in where the bytes come from, then both pass the parsed document
 * to FromGltf, which walks the scene and has every primitive checked against its buffers. A
 * failing read sets a reason and leaves the caller's model alone. Calls share nothing but constant
 * data.
 */
#include "engine/render/gl/RiderModels.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace quorin::engine::render::gl {
namespace {

// Indexed by the value of Slot, so the order here must follow the enum: Slot::Helmet is 4 and its
// name is entry 4. These words are also the material names in the files, so changing one stops
// older files from finding their slot.
constexpr std::string_view kSlotNames[kSlotCount] = {"", "skin", "jersey", "shorts", "helmet", "shoes", "frame"};

// A point of the rider's side plane (along, up) at `side` metres to the right.
glm::vec3 P(float along, float up, float side = 0) { return {side, up, along}; }

// A unit cylinder stretched from `a` to `b` with radius `r` (the limbs' placing, also used here
// to build rigid tubes).
glm::mat4 Stretch(glm::vec3 a, glm::vec3 b, float r) {
  // The columns of the matrix are the images of the axes: y spans the whole way from `a` to `b`,
  // while x and z have length `r`. With a = (0,0,0), b = (0,2,0) and r = 0.5, the cylinder's point
  // (1,1,0) lands on (0.5,2,0).
  glm::vec3 d = b - a;
  float len = glm::length(d);
  // Two joints that coincide have no direction; dividing by their length would give NaNs, so up is
  // taken instead.
  glm::vec3 y = len > 1e-5f ? d / len : glm::vec3(0, 1, 0);
  // The cross product needs a second axis that is not close to parallel with `y`. The z axis
  // serves until y leans 0.9 or more towards it, as a bar running straight ahead does; then the x
  // axis takes over.
  glm::vec3 x = glm::normalize(glm::cross(y, std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0)));
  glm::vec3 z = glm::cross(x, y);
  glm::mat4 m(1);
  m[0] = glm::vec4(x * r, 0);
  m[1] = glm::vec4(y * len, 0);
  m[2] = glm::vec4(z * r, 0);
  m[3] = glm::vec4(a, 1);
  return m;
}

// The round shapes at their sides; the lighter ones ("...Mid" parts) go for riders too far for
// the difference to show.
struct Sides {
  // `tube` goes to AddCylinder, `wheel` to AddWheel, and `rings` with `round` to AddSphere. The
  // constants below fill these by position, so a new field belongs at the end or both constants
  // must be reordered.
  int tube, wheel, rings, round;
};
constexpr Sides kWhole{8, 24, 6, 10}, kLighter{6, 12, 4, 8};
constexpr std::string_view kMid = "Mid";

MeshData Cylinder(const Sides& n = kWhole) {
  MeshData d;
  AddCylinder(d, n.tube, {1, 1, 1});
  return d;
}

MeshData Ellipsoid(glm::vec3 centre, glm::vec3 radii, const Sides& n = kWhole) {
  MeshData s, d;
  AddSphere(s, n.rings, n.round, {1, 1, 1});
  // The matrix is translate times scale, so the sphere is stretched about its own middle first and
  // moved after; the other way round, the radii would scale the centre too.
  d.Append(s, glm::scale(glm::translate(glm::mat4(1), centre), radii), {1, 1, 1});
  return d;
}

// `half` holds half sizes in x, y, z order, unlike P, which takes along, up, side. A half of
// {0.05, 0.02, 0.12} is thus 0.1 wide, 0.04 high and 0.24 long.
MeshData Box(glm::vec3 centre, glm::vec3 half, glm::vec3 colour = {1, 1, 1}) {
  MeshData d;
  AddBox(d, centre, half, colour);
  return d;
}

void AddPart(Model& m, std::string name, std::vector<ModelPiece> pieces) {
  m.parts.push_back({std::move(name), std::move(pieces)});
}

// The bike's frame, wheel and crank at the sides `n`, their parts' names ending in `suffix`.
void BikeParts(Model& m, const Sides& n, std::string_view suffix) {
  const std::string end(suffix);
  MeshData frame, bar;
  MeshData tube = Cylinder(n);
  // Points in the side plane as (along, up), with the bike's origin on the ground midway between
  // the hubs: these lie 0.52 behind and ahead of it, 0.34 up.
  glm::vec2 rear{-0.52f, 0.34f}, front{0.52f, 0.34f}, bb{0, 0.3f}, seatTop{-0.17f, 0.82f}, head{0.38f, 0.8f},
      barAt{0.45f, 0.95f};
  for (auto [a, b] : {std::pair{rear, bb}, {bb, seatTop}, {seatTop, rear}, {seatTop, head}, {head, bb}, {head, front},
                      {head, barAt}})
    frame.Append(tube, Stretch(P(a.x, a.y), P(b.x, b.y), 0.025f), {1, 1, 1});
  // This box stays in the Frame piece and so shares that slot; its darker vertex colours set it
  // apart from the white tubes.
  frame.Append(Box(P(-0.19f, 0.85f), {0.05f, 0.02f, 0.12f}), glm::mat4(1), {0.25f, 0.25f, 0.27f});
  // The bar runs across the bike, from 0.22 on the left to 0.22 on the right. It is a piece of its
  // own because a piece has just one slot, and the bar is to keep its own colours.
  bar.Append(tube, Stretch(P(barAt.x, barAt.y, -0.22f), P(barAt.x, barAt.y, 0.22f), 0.02f), {0.15f, 0.15f, 0.17f});
  AddPart(m, "Frame" + end, {{Slot::Frame, frame}, {Slot::None, bar}});
  MeshData wheel, unit;
  AddWheel(unit, n.wheel, {0.12f, 0.12f, 0.14f}, {0.78f, 0.78f, 0.8f});
  // Scaled but not moved: the part stays about its hub, so whoever draws it can turn it and place
  // it at either end. The factor matches the 0.34 height of the hubs in the frame above; change
  // them together.
  wheel.Append(unit, glm::scale(glm::mat4(1), glm::vec3(0.34f)), {1, 1, 1});
  AddPart(m, "Wheel" + end, {{Slot::None, wheel}});
  MeshData crank;
  // The tube is left at unit size, as a limb is, to be stretched between two points when posed.
  crank.Append(tube, glm::mat4(1), {0.3f, 0.3f, 0.32f});
  AddPart(m, "Crank" + end, {{Slot::None, crank}});
}

Model Bike() {
  Model m{"bike", {}};
  BikeParts(m, kWhole, "");
  // Each box is centred at hub height with the same half height, so it stands on the ground and
  // reaches up to 0.68. Unlike "Wheel", these are already in their places on the bike.
  MeshData wheels = Box(P(-0.52f, 0.34f), {0.04f, 0.34f, 0.34f}, {0.12f, 0.12f, 0.14f});
  wheels.Append(Box(P(0.52f, 0.34f), {0.04f, 0.34f, 0.34f}, {0.12f, 0.12f, 0.14f}), glm::mat4(1), {1, 1, 1});
  AddPart(m, "Far", {{Slot::Frame, Box(P(0, 0.6f), {0.03f, 0.25f, 0.45f})}, {Slot::None, wheels}});
  BikeParts(m, kLighter, kMid);
  return m;
}

// The round body parts a rider and a rower share at the sides `n`, named ending in `suffix`.
void RoundBody(Model& m, const Sides& n, std::string_view suffix) {
  const std::string end(suffix);
  // One unit tube serves all the limbs, which differ just in name and slot; their length and
  // thickness come from the posing.
  MeshData tube = Cylinder(n);
  // The torso keeps its sides: it is broad enough for its shading to show them.
  if (suffix.empty()) AddPart(m, "Torso", {{Slot::Jersey, tube}});
  AddPart(m, "Arm" + end, {{Slot::Jersey, tube}});
  AddPart(m, "Thigh" + end, {{Slot::Shorts, tube}});
  AddPart(m, "Shin" + end, {{Slot::Skin, tube}});
  AddPart(m, "Shoulders" + end, {{Slot::Jersey, Ellipsoid({0, 0, 0}, {0.19f, 0.1f, 0.12f}, n)}});
  AddPart(m, "Head" + end, {{Slot::Skin, Ellipsoid({0, 0, 0}, glm::vec3(0.12f), n)}});
  // The offset lifts the helmet over the head when both are placed at the same point: the head's
  // top is at 0.12, the helmet's at 0.06 + 0.09 = 0.15, and it sits 0.03 further back.
  AddPart(m, "Helmet" + end, {{Slot::Helmet, Ellipsoid({0, 0.06f, -0.03f}, {0.13f, 0.09f, 0.15f}, n)}});
}

// The body parts a rider and a rower share.
void Body(Model& m) {
  RoundBody(m, kWhole, "");
  // A box has no round sides to save on, so the shoe is added once, with no "Mid" twin.
  AddPart(m, "Shoe", {{Slot::Shoes, Box({0, 0, 0.02f}, {0.045f, 0.04f, 0.09f})}});
  RoundBody(m, kLighter, kMid);
}

Model Rider() {
  Model m{"rider", {}};
  Body(m);
  // These boxes are placed from the ground up, not about joints, so they need no posing. The
  // jersey box covers heights 0.88 to 1.32, the shorts 0.3 to 0.9 and the helmet 1.41 to 1.65; the
  // small overlap leaves no gap at the waist.
  AddPart(m, "Far", {{Slot::Jersey, Box(P(0.03f, 1.1f), {0.17f, 0.22f, 0.2f})},
                     {Slot::Shorts, Box(P(-0.02f, 0.6f), {0.14f, 0.3f, 0.12f})},
                     {Slot::Helmet, Box(P(0.35f, 1.53f), {0.12f, 0.12f, 0.13f})}});
  // One box from the ground to 1.7 up and 0.85 both ahead and behind, in the jersey's slot, so
  // that colour is what remains of the rider.
  AddPart(m, "Dot", {{Slot::Jersey, Box(P(0, 0.85f), {0.25f, 0.85f, 0.85f})}});
  return m;
}

Model Rower() {
  Model m{"rower", {}};
  Body(m);
  // The shorts box reaches from 0.05 to 0.65 ahead at a height near 0.45, standing in for legs
  // stretched out in front of a seated body.
  AddPart(m, "Far", {{Slot::Jersey, Box(P(0, 0.75f), {0.18f, 0.3f, 0.15f})},
                     {Slot::Shorts, Box(P(0.35f, 0.45f), {0.15f, 0.08f, 0.3f})},
                     {Slot::Helmet, Box(P(0.05f, 1.15f), glm::vec3(0.12f))}});
  AddPart(m, "Dot", {{Slot::Jersey, Box(P(0, 0.4f), {0.35f, 0.4f, 1.6f})}});
  return m;
}

Model Boat() {
  Model m{"boat", {}};
  // A pointed hull, broad in the middle.
  MeshData d;
  glm::vec3 w(0.92f, 0.92f, 0.9f);
  glm::vec3 bow(0, 0.15f, 1.7f), stern(0, 0.15f, -1.6f), l0(-0.25f, 0.15f, 0.6f), l1(-0.25f, 0.15f, -0.9f),
      r0(0.25f, 0.15f, 0.6f), r1(0.25f, 0.15f, -0.9f), keel0(0, -0.05f, 0.6f), keel1(0, -0.05f, -0.9f);
  // The deck is two quads that meet along the line from stern to bow, one for each side. Normals
  // are passed in by hand here, so moving a corner means looking at its normal as well.
  d.Quad(stern, r1, r0, bow, {0, 1, 0}, w);
  d.Quad(stern, bow, l0, l1, {0, 1, 0}, w);
  d.Quad(keel1, keel0, r0, r1, glm::normalize(glm::vec3(1, -0.3f, 0)), w * 0.8f);
  d.Quad(keel0, keel1, l1, l0, glm::normalize(glm::vec3(-1, -0.3f, 0)), w * 0.8f);
  // The four ends of the hull are triangles: Quad is given its first corner again as the last,
  // which leaves its second half without area.
  d.Quad(keel0, bow, r0, keel0, glm::normalize(glm::vec3(0.5f, -0.3f, 0.5f)), w * 0.8f);
  d.Quad(keel0, l0, bow, keel0, glm::normalize(glm::vec3(-0.5f, -0.3f, 0.5f)), w * 0.8f);
  d.Quad(keel1, r1, stern, keel1, glm::normalize(glm::vec3(0.5f, -0.3f, -0.5f)), w * 0.8f);
  d.Quad(keel1, stern, l1, keel1, glm::normalize(glm::vec3(-0.5f, -0.3f, -0.5f)), w * 0.8f);
  AddPart(m, "Hull", {{Slot::None, d}});
  for (const Sides* n : {&kWhole, &kLighter}) {
    MeshData oar;
    oar.Append(Cylinder(*n), glm::mat4(1), {0.55f, 0.4f, 0.25f});
    // The address tells the two passes apart, which works because the loop runs over pointers to
    // the constants themselves. The oar stays a unit tube, to be stretched like a limb.
    AddPart(m, n == &kWhole ? "Oar" : "Oar" + std::string(kMid), {{Slot::None, oar}});
  }
  // The same height range as the hull, -0.05 to 0.15, so the boat does not jump up or down when
  // the simpler shape replaces it.
  AddPart(m, "Far", {{Slot::None, Box(P(0, 0.05f), {0.25f, 0.1f, 1.6f}, w)}});
  return m;
}

// --- glTF reading -----------------------------------------------------------------------------

// The floats of an accessor, `want` components each (float or normalised unsigned integers);
// false when the accessor does not fit its buffer or is of another kind.
bool ReadFloats(const tinygltf::Model& g, int index, int want, std::vector<float>* out, std::string* why) {
  // The assignment binds tighter than the comma, so this stores the reason and then returns false;
  // the checks below use the same form.
  if (index < 0 || index >= static_cast<int>(g.accessors.size())) return *why = "accessor out of range", false;
  const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(index)];
  int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  // More components than wanted are accepted and the rest passed over, so a four-component colour
  // read with `want` 3 loses its alpha. An unknown type has a negative count and fails here too.
  if (comps < want || comps > 4) return *why = "accessor of the wrong type", false;
  int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  bool isFloat = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
  bool isNorm = a.normalized && (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                 a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  if (!isFloat && !isNorm) return *why = "accessor of an unsupported component type", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size()))
    return *why = "accessor without a buffer view", false;
  const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) return *why = "buffer out of range", false;
  const auto& data = g.buffers[static_cast<size_t>(v.buffer)].data;
  size_t elem = static_cast<size_t>(comps) * static_cast<size_t>(size);
  // A stride of zero means tightly packed; otherwise the view interleaves other data between the
  // elements.
  size_t stride = v.byteStride ? v.byteStride : elem;
  // Checked before the ranges, because `count - 1` below would wrap round for an empty accessor.
  if (a.count == 0) return out->clear(), true;
  // The sums are turned into subtractions and a division so that huge values from a file cannot
  // overflow. With 120 bytes left and elements of 12 packed tightly, (120 - 12) / 12 = 9, so a
  // count of 10 passes and 11 fails. Where fewer bytes than one element are left, the subtraction
  // wraps, but the last test still refuses.
  if (stride < elem || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
      a.byteOffset > v.byteLength || (a.count - 1) > (v.byteLength - a.byteOffset - elem) / stride ||
      v.byteLength - a.byteOffset < elem)
    return *why = "accessor reaches beyond its buffer", false;
  const unsigned char* base = data.data() + v.byteOffset + a.byteOffset;
  out->resize(a.count * static_cast<size_t>(want));
  for (size_t i = 0; i < a.count; ++i)
    for (int c = 0; c < want; ++c) {
      const unsigned char* p = base + i * stride + static_cast<size_t>(c * size);
      float f = 0;
      if (isFloat) {
        // Copied byte by byte, since a file's offsets need not be aligned for a float.
        std::memcpy(&f, p, 4);
      } else if (size == 1) {
        // Normalised integers map their full range onto 0..1: a byte of 255 becomes 1.0 and 51
        // becomes 0.2.
        f = static_cast<float>(*p) / 255.0f;
      } else {
        uint16_t u;
        std::memcpy(&u, p, 2);
        f = static_cast<float>(u) / 65535.0f;
      }
      (*out)[i * static_cast<size_t>(want) + static_cast<size_t>(c)] = f;
    }
  return true;
}

// Gives indices that are all below `vertices`, or fails. ReadPrimitive relies on this when it
// looks up corners without a check of its own. After a failure `out` may be partly filled and is
// not to be used.
bool ReadIndices(const tinygltf::Model& g, int index, size_t vertices, std::vector<uint32_t>* out, std::string* why) {
  if (index < 0) {  // not indexed: the vertices in their order
    out->resize(vertices);
    for (size_t i = 0; i < vertices; ++i) (*out)[i] = static_cast<uint32_t>(i);
    return true;
  }
  if (index >= static_cast<int>(g.accessors.size())) return *why = "index accessor out of range", false;
  const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(index)];
  if (a.type != TINYGLTF_TYPE_SCALAR) return *why = "indices not scalars", false;
  int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
      a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
    return *why = "indices of an unsupported type", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size()))
    return *why = "indices without a buffer view", false;
  const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) return *why = "buffer out of range", false;
  const auto& data = g.buffers[static_cast<size_t>(v.buffer)].data;
  size_t elem = static_cast<size_t>(size), stride = v.byteStride ? v.byteStride : elem;
  out->clear();
  if (a.count == 0) return true;
  // The same range test as in ReadFloats: the last element must end inside the view, and the view
  // inside the buffer.
  if (stride < elem || v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset ||
      a.byteOffset > v.byteLength || v.byteLength - a.byteOffset < elem ||
      (a.count - 1) > (v.byteLength - a.byteOffset - elem) / stride)
    return *why = "indices reach beyond their buffer", false;
  const unsigned char* base = data.data() + v.byteOffset + a.byteOffset;
  out->resize(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    // Zeroed first because the copy fills just the low one, two or four bytes; the rest must not
    // hold leftovers.
    uint32_t x = 0;
    std::memcpy(&x, base + i * stride, elem);  // little-endian, as glTF is
    if (x >= vertices) return *why = "an index past the last vertex", false;
    (*out)[i] = x;
  }
  return true;
}

// A full matrix takes precedence over separate parts. The vectors are empty when the file leaves
// them out, and each missing one counts as no change, so a bare node gives the identity.
glm::mat4 NodeMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    glm::mat4 m;
    // Both glTF and glm store matrices column by column, so the values go over in order.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
    return m;
  }
  glm::mat4 m(1);
  if (n.translation.size() == 3)
    m = glm::translate(m, {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                           static_cast<float>(n.translation[2])});
  // Multiplying in the order translation, rotation, scale makes a point be scaled first and moved
  // last. glTF keeps a quaternion as x, y, z, w while this glm constructor takes w first, hence
  // element 3 in front.
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  if (n.scale.size() == 3)
    m = glm::scale(m, {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])});
  return m;
}

bool ReadPrimitive(const tinygltf::Model& g, const tinygltf::Primitive& p, const glm::mat4& at, ModelPiece* out,
                   std::string* why) {
  auto pos = p.attributes.find("POSITION");
  if (pos == p.attributes.end()) return *why = "a primitive without positions", false;
  std::vector<float> xyz, nrm, col;
  if (!ReadFloats(g, pos->second, 3, &xyz, why)) return false;
  size_t n = xyz.size() / 3;
  if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
    if (!ReadFloats(g, it->second, 3, &nrm, why)) return false;
    // The counts must agree because the vertex loop below indexes all three arrays with the same
    // `i`.
    if (nrm.size() != xyz.size()) return *why = "normals and positions differ in count", false;
  }
  if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
    if (!ReadFloats(g, it->second, 3, &col, why)) return false;
    if (col.size() != xyz.size()) return *why = "colours and positions differ in count", false;
  }
  std::vector<uint32_t> idx;
  if (!ReadIndices(g, p.indices, n, &idx, why)) return false;
  // Drops a trailing incomplete triangle: 8 indices become 6. Fewer than three leave none, and
  // FromGltf then discards the piece.
  idx.resize(idx.size() / 3 * 3);
  glm::vec3 factor(1);
  out->slot = Slot::None;
  if (p.material >= 0 && p.material < static_cast<int>(g.materials.size())) {
    const tinygltf::Material& m = g.materials[static_cast<size_t>(p.material)];
    // A material whose name is no slot gives None, so the piece shows its own colours. A missing
    // or out-of-range material does the same, with a white factor.
    out->slot = SlotOfName(m.name);
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() >= 3) factor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
  }
  MeshData d;
  d.vertices.resize(n);
  for (size_t i = 0; i < n; ++i) {
    d.vertices[i].position = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
    d.vertices[i].normal = nrm.empty() ? glm::vec3(0) : glm::vec3(nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]);
    d.vertices[i].colour = (col.empty() ? glm::vec3(1) : glm::vec3(col[3 * i], col[3 * i + 1], col[3 * i + 2])) * factor;
  }
  d.indices = std::move(idx);
  if (nrm.empty()) {  // smooth normals from the faces around each vertex
    for (size_t t = 0; t + 2 < d.indices.size(); t += 3) {
      Vertex &a = d.vertices[d.indices[t]], &b = d.vertices[d.indices[t + 1]], &c = d.vertices[d.indices[t + 2]];
      // The cross product is left unnormalised: its length is twice the triangle's area, so larger
      // faces weigh more in the sum at each vertex.
      glm::vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
      a.normal += fn, b.normal += fn, c.normal += fn;
    }
    // A vertex that no face uses, or whose faces cancel out, has a sum near zero that cannot be
    // normalised; it points up instead.
    for (Vertex& v : d.vertices)
      v.normal = glm::length(v.normal) > 1e-12f ? glm::normalize(v.normal) : glm::vec3(0, 1, 0);
  }
  out->mesh.Clear();
  // The node's transform is baked into the vertices here, as a Model has no place to keep one.
  out->mesh.Append(d, at, {1, 1, 1});
  return true;
}

// --- glTF writing -----------------------------------------------------------------------------

int AddAccessor(tinygltf::Model& g, std::vector<unsigned char>& bin, const void* data, size_t bytes, size_t count,
                int type, int componentType, int target) {
  while (bin.size() % 4) bin.push_back(0);
  // The padding above starts each view at a multiple of four, as its four-byte components need:
  // after 6 bytes, two zeros are added and the view begins at 8.
  tinygltf::BufferView v;
  // Every view refers to buffer 0, the single buffer that WriteModel adds once all the bytes are
  // gathered.
  v.buffer = 0;
  v.byteOffset = bin.size();
  v.byteLength = bytes;
  v.target = target;
  const auto* b = static_cast<const unsigned char*>(data);
  bin.insert(bin.end(), b, b + bytes);
  g.bufferViews.push_back(v);
  tinygltf::Accessor a;
  a.bufferView = static_cast<int>(g.bufferViews.size() - 1);
  a.count = count;
  a.type = type;
  a.componentType = componentType;
  g.accessors.push_back(a);
  return static_cast<int>(g.accessors.size() - 1);
}

}  // namespace

// The match is exact, including case. The search begins at 1, as None stands for every name that
// is not found.
Slot SlotOfName(std::string_view name) {
  for (int i = 1; i < kSlotCount; ++i)
    if (name == kSlotNames[i]) return static_cast<Slot>(i);
  return Slot::None;
}

std::string_view NameOfSlot(Slot slot) { return kSlotNames[static_cast<int>(slot)]; }

// Returns the first match if names repeat. The pointer leads into `parts`, so it lasts only until
// that vector is changed or the model goes away.
const ModelPart* Model::Part(std::string_view part) const {
  for (const ModelPart& p : parts)
    if (p.name == part) return &p;
  return nullptr;
}

const std::vector<std::string>& ModelNames() {
  // Built once, on the first call, which the language makes safe across threads. Each name here
  // needs its own branch in BuildModel, or the caller gets a model without parts.
  static const std::vector<std::string> names = {"bike", "rider", "rower", "boat"};
  return names;
}

Model BuildModel(std::string_view name) {
  if (name == "bike") return Bike();
  if (name == "rider") return Rider();
  if (name == "rower") return Rower();
  if (name == "boat") return Boat();
  return Model{std::string(name), {}};
}

bool WriteModel(const Model& model, const std::string& path, std::string* why) {
  tinygltf::Model g;
  g.asset.version = "2.0";
  g.asset.generator = "quorin model builder";
  std::vector<unsigned char> bin;
  // One material per slot in use (white: the slot's colour tints it), one for own colours.
  auto material = [&](Slot s) {
    // The name is what carries the slot through the file. "paint" matches no slot name, so
    // SlotOfName turns it back into None on reading.
    std::string name = s == Slot::None ? "paint" : std::string(NameOfSlot(s));
    for (size_t i = 0; i < g.materials.size(); ++i)
      if (g.materials[i].name == name) return static_cast<int>(i);
    tinygltf::Material m;
    m.name = name;
    m.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
    m.pbrMetallicRoughness.metallicFactor = 0;
    m.pbrMetallicRoughness.roughnessFactor = 0.8;
    g.materials.push_back(m);
    return static_cast<int>(g.materials.size() - 1);
  };
  tinygltf::Scene scene;
  for (const ModelPart& part : model.parts) {
    tinygltf::Mesh mesh;
    mesh.name = part.name;
    for (const ModelPiece& piece : part.pieces) {
      const MeshData& d = piece.mesh;
      // Empty pieces are left out, since glTF allows no accessor with a count of zero.
      if (d.vertices.empty() || d.indices.empty()) continue;
      std::vector<float> xyz, nrm, col;
      // Starting bounds beyond any expected coordinate, so the first vertex replaces them. The
      // format requires the least and greatest positions to be stated.
      std::vector<double> lo(3, 1e30), hi(3, -1e30);
      for (const Vertex& v : d.vertices) {
        for (int c = 0; c < 3; ++c) {
          xyz.push_back(v.position[c]), nrm.push_back(v.normal[c]), col.push_back(v.colour[c]);
          lo[static_cast<size_t>(c)] = std::min(lo[static_cast<size_t>(c)], static_cast<double>(v.position[c]));
          hi[static_cast<size_t>(c)] = std::max(hi[static_cast<size_t>(c)], static_cast<double>(v.position[c]));
        }
      }
      // Normals of unit length, as the format asks.
      for (size_t i = 0; i + 2 < nrm.size(); i += 3) {
        glm::vec3 n(nrm[i], nrm[i + 1], nrm[i + 2]);
        n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        nrm[i] = n.x, nrm[i + 1] = n.y, nrm[i + 2] = n.z;
      }
      size_t n = d.vertices.size();
      tinygltf::Primitive p;
      p.mode = TINYGLTF_MODE_TRIANGLES;
      p.attributes["POSITION"] = AddAccessor(g, bin, xyz.data(), xyz.size() * 4, n, TINYGLTF_TYPE_VEC3,
                                             TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
      // Must come before the next AddAccessor call, because back() is the positions' accessor only
      // until another is appended.
      g.accessors.back().minValues = lo;
      g.accessors.back().maxValues = hi;
      p.attributes["NORMAL"] = AddAccessor(g, bin, nrm.data(), nrm.size() * 4, n, TINYGLTF_TYPE_VEC3,
                                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
      p.attributes["COLOR_0"] = AddAccessor(g, bin, col.data(), col.size() * 4, n, TINYGLTF_TYPE_VEC3,
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
      p.indices = AddAccessor(g, bin, d.indices.data(), d.indices.size() * 4, d.indices.size(), TINYGLTF_TYPE_SCALAR,
                              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
      p.material = material(piece.slot);
      mesh.primitives.push_back(std::move(p));
    }
    // A part with nothing to draw gets no node, and so will be missing when the file is read back.
    if (mesh.primitives.empty()) continue;
    g.meshes.push_back(std::move(mesh));
    // The node has no transform, so NodeMatrix gives the identity for it and the positions come
    // back as they were written.
    tinygltf::Node node;
    node.name = part.name;
    node.mesh = static_cast<int>(g.meshes.size() - 1);
    g.nodes.push_back(std::move(node));
    scene.nodes.push_back(static_cast<int>(g.nodes.size() - 1));
  }
  tinygltf::Buffer buffer;
  buffer.data = std::move(bin);
  g.buffers.push_back(std::move(buffer));
  g.scenes.push_back(std::move(scene));
  g.defaultScene = 0;
  bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  tinygltf::TinyGLTF writer;
  // The flags in order: images not embedded, buffers embedded, indented text for the text form,
  // binary container for ".glb". Embedding the buffer keeps a ".gltf" whole in one file, so
  // ReadModel can take it from memory.
  if (!writer.WriteGltfSceneToFile(&g, path, false, true, !binary, binary)) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

namespace {
// The models' pictures are not used: they are skipped rather than decoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

bool NoFile(const std::string&, void*) { return false; }
std::string SameName(const std::string& path, void*) { return path; }
// The path goes into the reason so that a refused model names the file it asked for.
bool ReadNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err = "no outside file for a model read from memory: " + path;
  return false;
}
bool WriteNoFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Declared ahead because both readers below call it before its body appears.
bool FromGltf(const tinygltf::Model& g, const std::string& path, Model* out, std::string* why);
}  // namespace

bool LoadModel(const std::string& path, Model* out, std::string* why) {
  tinygltf::Model g;
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(SkipImage, nullptr);
  std::string err, warn;
  // The ending of the path alone selects the parser, and the comparison is case-sensitive: ".GLB"
  // is read as text.
  bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  bool ok = binary ? loader.LoadBinaryFromFile(&g, &err, &warn, path) : loader.LoadASCIIFromFile(&g, &err, &warn, path);
  if (!ok) {
    *why = path + ": " + (err.empty() ? "not a glTF file" : err);
    return false;
  }
  return FromGltf(g, path, out, why);
}

bool ReadModel(const uint8_t* bytes, size_t size, bool binary, Model* out, std::string* why) {
  // The parser takes its length as an unsigned int; a larger size would be cut off by the casts
  // below.
  if (size > 0xFFFFFFFFu) return *why = "model too large", false;
  tinygltf::Model g;
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(SkipImage, nullptr);
  // Must be set before parsing, since buffers named by the document are fetched while it is
  // parsed. LoadModel keeps the default callbacks and so can read buffers from files beside the
  // model.
  loader.SetFsCallbacks({NoFile, SameName, ReadNoFile, WriteNoFile, nullptr});
  std::string err, warn;
  bool ok = binary ? loader.LoadBinaryFromMemory(&g, &err, &warn, bytes, static_cast<unsigned>(size), "")
                   : loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes),
                                                static_cast<unsigned>(size), "");
  if (!ok) {
    *why = err.empty() ? "not a glTF model" : err;
    return false;
  }
  return FromGltf(g, "model", out, why);
}

namespace {
bool FromGltf(const tinygltf::Model& g, const std::string& path, Model* out, std::string* why) {
  // Everything is gathered in a local model and moved to `out` at the very end, so any earlier
  // return leaves the caller's model as it was.
  Model m;
  // The loaded name is the path, or "model" for bytes in memory, not the name it was built under.
  m.name = path;
  std::string bad;
  // Marks nodes already visited, across all the roots. A file can make a node its own descendant,
  // and without this the walk would never end; a node shared by two parents is refused as well.
  std::vector<bool> seen(g.nodes.size(), false);
  // Held in a std::function so that the lambda can call itself by name for the children.
  std::function<bool(int, const glm::mat4&)> walk = [&](int index, const glm::mat4& parent) {
    if (index < 0 || index >= static_cast<int>(g.nodes.size())) return bad = "node out of range", false;
    if (seen[static_cast<size_t>(index)]) return bad = "a node reached twice", false;
    seen[static_cast<size_t>(index)] = true;
    const tinygltf::Node& node = g.nodes[static_cast<size_t>(index)];
    // The parent's matrix stands on the left, so a point goes through its own node first and then
    // outwards to the root.
    glm::mat4 at = parent * NodeMatrix(node);
    if (node.mesh >= 0) {
      if (node.mesh >= static_cast<int>(g.meshes.size())) return bad = "mesh out of range", false;
      const tinygltf::Mesh& mesh = g.meshes[static_cast<size_t>(node.mesh)];
      ModelPart part{node.name.empty() ? mesh.name : node.name, {}};
      for (const tinygltf::Primitive& p : mesh.primitives) {
        // A mode of -1 means the file gave none, and the format's default is triangles. Lines,
        // points, strips and fans are passed over without an error.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
        ModelPiece piece;
        if (!ReadPrimitive(g, p, at, &piece, &bad)) return bad = part.name + ": " + bad, false;
        if (!piece.mesh.indices.empty()) part.pieces.push_back(std::move(piece));
      }
      if (!part.pieces.empty()) m.parts.push_back(std::move(part));
    }
    for (int child : node.children)
      if (!walk(child, at)) return false;
    return true;
  };
  // The walk starts from the default scene, or from the first one if no valid default is given.
  // Nodes outside that scene are ignored, and a file without scenes ends in the "no part" reason
  // below.
  std::vector<int> roots;
  if (g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size()))
    roots = g.scenes[static_cast<size_t>(g.defaultScene)].nodes;
  else if (!g.scenes.empty())
    roots = g.scenes[0].nodes;
  for (int r : roots)
    if (!walk(r, glm::mat4(1))) {
      *why = path + ": " + bad;
      return false;
    }
  if (m.parts.empty()) {
    *why = path + ": no part with triangles";
    return false;
  }
  *out = std::move(m);
  return true;
}
}  // namespace

}  // namespace quorin::engine::render::gl
