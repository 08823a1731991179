/*
 * Draws a frame with OpenGL: first the sun's shadow map, then the active cameras' batches in order
 * of camera depth, then the queued UI triangles on top. The engine's render event reaches
 * RenderFrame, which chooses the window or an offscreen target and passes it to DrawFrame;
 * CaptureFrame runs the same DrawFrame into a target of its own and reads the pixels back. The GL
 * objects live in one Gpu struct tied to a context generation, so EnsureGpu has to succeed before
 * DrawFrame may run. Lights are gathered once a frame and shared by the cameras, and the UI queue
 * is emptied when the frame ends.
 */
#include "render/Renderer.h"

#include "render/GlApi.h"
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "log/Log.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/GpuContext.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "render/Screen.h"
#include "render/Texture.h"
#include "render/UiDraw.h"
#include "scene/Engine.h"
#include "scene/Transform.h"

namespace {

// Locations 0 to 3 come from the mesh, 4 to 11 from the instance buffer: four columns of the model
// matrix, three of the normal matrix and a colour multiplied into the vertex colour. The numbers
// have to agree with what the mesh and RenderLayout::SetInstanceAttributes bind. The text has no
// #version line, since Compile puts GpuContext::ShaderPrelude() in front of it.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec4 i_normal0;
layout(location = 9) in vec4 i_normal1;
layout(location = 10) in vec4 i_normal2;
layout(location = 11) in vec4 i_color;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadow;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(i_normal0.xyz, i_normal1.xyz, i_normal2.xyz) * a_normal;
    v_uv = a_uv;
    v_color = a_color * i_color;
    v_shadow = u_shadowMatrix * world;
    gl_Position = u_viewProj * world;
}
)";

// Ambient light blends from ground to sky by the normal's height, then the sun and up to four
// point lights are added. Point lights fade with the square of the remaining range, so at half
// range a light gives 0.25 of its strength. In fog, f is the share of surface colour kept: linear
// fog from 10 to 30 at distance 15 gives (30 - 15) / 20 = 0.75. Points outside the shadow map
// count as sunlit. The arrays of 4 must hold Light::kMaxPointLights entries.
const char* kMeshFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadow;
uniform sampler2D u_texture;
uniform highp sampler2DShadow u_shadowMap;
uniform bool u_lit;
uniform vec3 u_sunDirection;  // towards the sun
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform int u_pointCount;
uniform vec4 u_pointPosition[4];  // xyz and range
uniform vec3 u_pointColor[4];
uniform int u_fogMode;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;  // start, end, density
uniform vec3 u_cameraPosition;
uniform bool u_shadowsOn;
uniform int u_shadowTaps;
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
out vec4 o_color;

float SunVisibility() {
    vec3 p = v_shadow.xyz / v_shadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float z = p.z - 0.0006;
    float lit;
    if (u_shadowTaps <= 1) {
        lit = texture(u_shadowMap, vec3(p.xy, z));
    } else {
        // Four bilinear comparisons a texel apart: a smooth 4x4-texel filter.
        vec2 o = u_shadowTexel;
        lit = 0.25 * (texture(u_shadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) +
                      texture(u_shadowMap, vec3(p.xy + vec2(o.x, o.y), z)));
    }
    return mix(1.0, lit, u_shadowStrength);
}

void main() {
    vec4 base = texture(u_texture, v_uv) * v_color;
    vec3 rgb = base.rgb;
    if (u_lit) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, u_sunDirection), 0.0);
        float sun = ndl > 0.0 && u_shadowsOn ? SunVisibility() : 1.0;
        vec3 light = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5) + u_sunColor * (ndl * sun);
        for (int i = 0; i < 4; ++i) {
            if (i >= u_pointCount) break;
            vec3 d = u_pointPosition[i].xyz - v_world;
            float dist = length(d);
            float att = clamp(1.0 - dist / max(u_pointPosition[i].w, 0.001), 0.0, 1.0);
            light += u_pointColor[i] * (att * att * max(dot(n, d / max(dist, 0.0001)), 0.0));
        }
        rgb *= light;
    }
    if (u_fogMode != 0) {
        float d = distance(v_world, u_cameraPosition);
        float f;
        if (u_fogMode == 1) f = clamp((u_fogParams.y - d) / max(u_fogParams.y - u_fogParams.x, 0.0001), 0.0, 1.0);
        else if (u_fogMode == 2) f = exp(-u_fogParams.z * d);
        else { float k = u_fogParams.z * d; f = exp(-k * k); }
        rgb = mix(u_fogColor, rgb, f);
    }
    o_color = vec4(rgb, base.a);
}
)";

// Uses the same attribute locations as the mesh shader for position and model matrix, so Gpu::Draw
// serves both passes with the same mesh and instance setup.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
uniform mat4 u_viewProj;
void main() {
    gl_Position = u_viewProj * (mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0));
}
)";

// The shadow framebuffer has no colour attachment and its draw buffer is GL_NONE, so this colour
// goes nowhere; the pass is run for the depth values.
const char* kDepthFragment = R"(
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Maps positions from 0..u_screen to clip space -1..1 without flipping y, so the UI's origin is
// the lower-left corner. With a screen 800 wide, x = 200 becomes 200 / 800 * 2 - 1 = -0.5. The
// spotlight program uses this vertex stage too.
const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_tint;  // a material's colour; white without one
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color * u_tint; }
)";

// The spotlight mask: the screen darkened except for a round hole with a soft edge and a
// glow ring just outside it. The point's place is taken from the pixel's position on the
// screen (0..1 from the lower-left corner; the mask's canvas covers the screen), distances
// are in screen heights (x scaled by the aspect), so the hole stays round. The shade is
// multiplied by the graphic's texture and vertex colour, so colour and group alpha fade it.
const char* kSpotlightFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec2 u_viewport;  // framebuffer pixels
uniform vec4 u_Center;    // x, y: the hole's centre in 0..1 screen coordinates
uniform float u_Aspect;   // screen width / height
uniform float u_Radius;
uniform float u_Feather;
uniform float u_GlowWidth;
uniform vec4 u_InnerColor;
uniform vec4 u_OuterColor;
uniform vec4 u_GlowColor;
out vec4 o_color;

// smoothstep, with a hard step where the edges meet (GLSL leaves that case undefined).
float Smooth(float edge0, float edge1, float x) {
    if (!(edge1 > edge0)) return x < edge0 ? 0.0 : 1.0;
    float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    vec2 uv = gl_FragCoord.xy / u_viewport;
    float d = length(vec2((uv.x - u_Center.x) * u_Aspect, uv.y - u_Center.y));
    vec4 c;
    // Inside the hole and beyond the soft edge and the ring the shade is constant; only the
    // band between needs the curves (most of the screen takes the cheap way).
    if (d <= u_Radius) {
        c = u_InnerColor;
    } else if (d >= u_Radius + max(u_Feather, u_GlowWidth)) {
        c = u_OuterColor;
    } else {
        c = mix(u_InnerColor, u_OuterColor, Smooth(u_Radius, u_Radius + u_Feather, d));
        if (u_GlowWidth > 0.0) {
            float halfWidth = u_GlowWidth * 0.5;
            float ring = 1.0 - Smooth(0.0, halfWidth, abs(d - (u_Radius + halfWidth)));
            c = mix(c, u_GlowColor, ring);
        }
    }
    o_color = c * texture(u_texture, v_uv) * v_color;
}
)";

// A linked shader pair with cached uniform lookups. The caches hold locations of this one id and
// are not cleared by Build, so an object is meant to be built once. There is no destructor that
// frees the program: ~Gpu hands the id over for deletion.
class Program {
public:
    // Both stages are compiled before either is checked, so one run logs the errors of both. On
    // failure id stays 0, which callers can test.
    bool Build(const char* name, const char* vs, const char* fs) {
        GLuint v = Compile(name, GL_VERTEX_SHADER, vs), f = Compile(name, GL_FRAGMENT_SHADER, fs);
        if (!v || !f) {
            // One stage may have compiled while the other failed; the good one would leak without
            // this.
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
            return false;
        }
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        glLinkProgram(id);
        // GL only marks an attached shader for deletion and frees it together with the program, so
        // this is right whether or not the link succeeded.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {0};
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            Log::Error("The {0} shader does not link: {1}", name, log);
            glDeleteProgram(id);
            id = 0;
            return false;
        }
        // The active uniforms and their types, so a material property is only ever handed to
        // a uniform of its own kind (a float never lands in a vec4).
        GLint count = 0;
        glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char uniform[128] = {0};
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(id, static_cast<GLuint>(i), sizeof uniform, &length, &size, &type, uniform);
            // GL lists an array under its name with "[0]" added, so u_pointPosition is not found
            // here by its plain name. Loc asks GL directly and does not depend on this table.
            types.emplace(std::string(uniform, static_cast<std::size_t>(length)), type);
        }
        return true;
    }
    // Location of the uniform a material property feeds ("_Radius" -> u_Radius), or -1 when
    // the program has none of that name and type.
    GLint PropertyLoc(const std::string& property, GLenum type) {
        // A miss is stored as -1 as well, so a property the program does not know costs a string
        // build and a type check only once.
        auto it = properties.find(property);
        if (it == properties.end()) {
            const std::string uniform = "u" + property;
            auto t = types.find(uniform);
            GLint loc = t != types.end() && t->second == type ? glGetUniformLocation(id, uniform.c_str()) : -1;
            it = properties.emplace(property, loc).first;
        }
        return it->second;
    }
    // Misses are cached as -1, and GL ignores a glUniform call on location -1. DrawFrame relies on
    // that when it sets u_viewport on the plain UI program, which has no such uniform.
    GLint Loc(const char* uniform) {
        auto it = locations.find(uniform);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, uniform);
        locations.emplace(uniform, l);
        return l;
    }
    // Stays 0 until Build succeeds.
    GLuint id = 0;

private:
    // Returns 0 after logging the driver's message, and leaves no shader object behind in that
    // case.
    static GLuint Compile(const char* name, GLenum stage, const char* body) {
        std::string src = GpuContext::ShaderPrelude() + body;
        const char* text = src.c_str();
        GLuint s = glCreateShader(stage);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {0};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            Log::Error("The {0} {1} shader does not compile: {2}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                       log);
            glDeleteShader(s);
            return 0;
        }
        return s;
    }
    // Two separate caches because the keys differ: locations is keyed by the GLSL name
    // ("u_Radius"), properties by the material's name ("_Radius"), where the type has been checked
    // as well. The types table is filled in Build and only read afterwards.
    std::unordered_map<std::string, GLint> locations;
    std::unordered_map<std::string, GLenum> types;
    std::unordered_map<std::string, GLint> properties;
};

// Hands a material's colour, vector and float properties to the program's uniforms of the
// same names.
void SetMaterialUniforms(Program& p, const Material& m) {
    // The base colour and _MaxAlpha are read through their own accessors and set first, so an
    // entry of the same name in the property lists below would replace them.
    const Color base = m.color();
    if (GLint l = p.PropertyLoc("_BaseColor", GL_FLOAT_VEC4); l >= 0) glUniform4f(l, base.r, base.g, base.b, base.a);
    if (GLint l = p.PropertyLoc("_MaxAlpha", GL_FLOAT); l >= 0) glUniform1f(l, m.GetFloat("_MaxAlpha"));
    // Properties without a matching uniform give -1 and are passed over, so a material may carry
    // more than the shader reads.
    for (const auto& [name, c] : m.colorProperties())
        if (GLint l = p.PropertyLoc(name, GL_FLOAT_VEC4); l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
    for (const auto& [name, v] : m.floatProperties())
        if (GLint l = p.PropertyLoc(name, GL_FLOAT); l >= 0) glUniform1f(l, v);
}

// An offscreen colour and depth target, multisampled when asked, with a plain colour
// target to resolve into for reading back.
struct Target {
    // Colour and depth are renderbuffers: they can be drawn to, copied and read back, but not
    // sampled as textures. The resolve pair stays 0 unless the target is multisampled.
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int width = 0, height = 0, samples = 0;

    // glReadPixels fails on a multisampled framebuffer, so reading goes to the resolved copy when
    // there is one. Call Resolve first, or the copy holds an older image.
    GLuint readFbo() const { return resolveFbo ? resolveFbo : fbo; }

    // The names go to DeleteLater with the generation they were made in instead of being deleted
    // here, and the struct is then reset to zeros. Ensure calls this on a fresh target too, so
    // zero names are passed on as well.
    void Release(std::uint64_t generation) {
        GpuContext::DeleteLater(GpuContext::Kind::Framebuffer, fbo, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Framebuffer, resolveFbo, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Renderbuffer, color, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Renderbuffer, depth, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Renderbuffer, resolveColor, generation);
        *this = Target();
    }

    // Cheap to call each frame: it rebuilds only when the size or the sample count changes. After
    // a failure the target is empty again, so the next call makes a new attempt.
    bool Ensure(int w, int h, int wantSamples, std::uint64_t generation) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The request is limited before it is compared with the stored count. If 8 samples are
        // asked for and the driver allows 4, s is 4 both times and the target is kept; comparing
        // against 8 would rebuild it on each call. One sample or fewer becomes 0, a plain target.
        int s = wantSamples > 1 ? std::min(wantSamples, static_cast<int>(maxSamples)) : 0;
        if (s < 2) s = 0;
        if (fbo && w == width && h == height && s == samples) return true;
        Release(generation);
        width = w;
        height = h;
        samples = s;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        if (s)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // Depth needs the same size and sample count as colour, since GL treats a framebuffer with
        // mixed sample counts as incomplete.
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        if (s)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The resolve target has no depth buffer because only colour is copied into it.
        if (ok && s) {
            glGenFramebuffers(1, &resolveFbo);
            glGenRenderbuffers(1, &resolveColor);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // This leaves framebuffer 0 bound, so the caller has to bind the target itself before
        // drawing.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Log::Error("An offscreen frame of {0}x{1} pixels cannot be made.", w, h);
            Release(generation);
        }
        return ok;
    }

    // Copies the multisampled image into the plain one.
    void Resolve() const {
        // A plain target is already readable, so there is nothing to copy.
        if (!resolveFbo) return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
        // A blit from a multisampled source does the averaging; it needs equal source and
        // destination sizes, which Ensure provides by making both w by h.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// One frame's lighting in the form the mesh shader takes. The defaults mean no light at all: with
// a black sun colour the default direction has no effect, so a scene without a sun needs no
// special case.
struct LightRig {
    glm::vec3 sunDirection{0, 1, 0};
    glm::vec3 sunColor{0.0f};
    glm::vec3 ambientSky{0.0f}, ambientGround{0.0f};
    int pointCount = 0;
    glm::vec4 pointPosition[Light::kMaxPointLights];
    glm::vec3 pointColor[Light::kMaxPointLights];
    bool shadows = false;
    int shadowTaps = 1;
    float shadowStrength = 0.0f;
    glm::mat4 shadowMatrix{1.0f};
};

// Drops alpha and scales by k, the light's intensity.
glm::vec3 Rgb(const Color& c, float k) { return glm::vec3(c.r, c.g, c.b) * k; }

// A GL error means a bug in this file or a driver gap; say so once instead of every frame.
void ReportGlErrors() {
    static bool reported = false;
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    // GL can hold several error flags at once. Draining them keeps this frame's leftovers from
    // being reported as the next frame's; e keeps the first one for the message.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (reported) return;
    reported = true;
    Log::Error("GL reported error 0x{0} while drawing a frame.", [e] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(e));
        return std::string(buf);
    }());
}

}  // namespace

// The programs and vertex buffers are made by EnsureGpu, while the shadow map and both targets are
// made when a frame first needs them.
struct Renderer::Gpu {
    // The context generation these names belong to. EnsureGpu sets it to 0 before destroying a Gpu
    // whose context is gone, so that the old names are not queued as if they belonged to the new
    // context.
    std::uint64_t generation = 0;
    Program mesh, depth, ui;
    Program uiSpotlight;  // 0 when it could not be built: such graphics are skipped
    // One instance buffer per pass of a frame (shadow map, then each camera): refilling a
    // buffer the previous pass still reads would make the driver wait for that pass.
    static constexpr int kInstanceBuffers = 4;
    GLuint instanceVbos[kInstanceBuffers] = {};
    GLuint instanceVbo = 0;  // the current pass's
    // Carries on from frame to frame. With a shadow map and one camera, a frame fills buffers 0
    // and 1 and the next one 2 and 3, so a buffer is refilled two frames later.
    int nextInstanceBuffer = 0;
    GLuint uiVao = 0, uiVbo = 0;
    // dummyShadow is a 1x1 depth texture at the farthest depth. It is bound when there is no
    // shadow map, because the mesh shader's shadow sampler still needs a depth texture with
    // comparison on its unit.
    GLuint shadowFbo = 0, shadowTexture = 0, dummyShadow = 0;
    // Texels along one side; 0 before the first map is made and -1 after a failure. The -1 lasts
    // as long as this Gpu, so a new context gets a new try.
    int shadowSize = 0;
    // frame takes the regular frames of an offscreen context and is not multisampled; shot belongs
    // to CaptureFrame and is kept between captures.
    Target frame, shot;
    DrawList list, casters;
    std::vector<Camera*> cameras;

    // Also runs when EnsureGpu gives up on a half-built Gpu, so some of these names may still be
    // 0.
    ~Gpu() {
        GpuContext::DeleteLater(GpuContext::Kind::Program, mesh.id, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Program, depth.id, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Program, ui.id, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Program, uiSpotlight.id, generation);
        for (GLuint b : instanceVbos) GpuContext::DeleteLater(GpuContext::Kind::Buffer, b, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Buffer, uiVbo, generation);
        GpuContext::DeleteLater(GpuContext::Kind::VertexArray, uiVao, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Framebuffer, shadowFbo, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Texture, shadowTexture, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Texture, dummyShadow, generation);
        frame.Release(generation);
        shot.Release(generation);
    }

    // The 1x1 texture is filled with the largest depth, so each comparison against it passes and
    // the surface counts as lit. A larger map gets no initial data, since the shadow pass clears
    // it before drawing.
    static GLuint MakeDepthTexture(int size) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        std::vector<std::uint32_t> ones(static_cast<std::size_t>(size) * size, 0xFFFFFFFFu);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     size == 1 ? ones.data() : nullptr);
        // Linear filtering together with the comparison mode blends the results of neighbouring
        // comparisons, not the depths themselves. The shader's soft filter builds on this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // sampler2DShadow needs the comparison mode. With GL_LEQUAL a lookup gives 1 where the
        // point is no farther from the sun than the stored caster, and 0 where it is behind it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        return t;
    }

    // Keeps the map while the size is unchanged. After a failure shadowSize is -1, which DrawFrame
    // tests before calling, so the attempt and its error message are not repeated each frame.
    bool EnsureShadowMap(int size) {
        if (shadowFbo && shadowSize == size) return true;
        GpuContext::DeleteLater(GpuContext::Kind::Framebuffer, shadowFbo, generation);
        GpuContext::DeleteLater(GpuContext::Kind::Texture, shadowTexture, generation);
        shadowFbo = shadowTexture = 0;
        shadowSize = size;
        shadowTexture = MakeDepthTexture(size);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // A framebuffer with depth alone must say that it neither writes nor reads colour, or some
        // GL versions call it incomplete.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Log::Error("The shadow map of {0} texels cannot be made; shadows are off.", size);
            shadowSize = -1;
        }
        return ok;
    }

    // Call once per pass, before that pass's Draw calls, which read instanceVbo. The instances of
    // all batches go up together, and each batch finds its own by DrawBatch::first.
    void UploadInstances(const std::vector<InstanceData>& data) {
        instanceVbo = instanceVbos[nextInstanceBuffer];
        nextInstanceBuffer = (nextInstanceBuffer + 1) % kInstanceBuffers;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(InstanceData)), data.data(),
                     GL_STREAM_DRAW);
    }

    // Draws a batch's instances; returns the triangles drawn.
    std::size_t Draw(const DrawBatch& b) {
        if (!b.mesh || !b.mesh->BindForDraw()) return 0;
        // An attribute pointer records the buffer bound to GL_ARRAY_BUFFER at that moment, in the
        // vertex array in use. The mesh therefore has to be bound before, and the instance buffer
        // bound right before the attributes are set.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // glDrawElementsInstanced has no argument for a first instance, so the batch's start is
        // given to the attribute setup instead.
        RenderLayout::SetInstanceAttributes(b.first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.mesh->indices.size()), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.count));
        // A mesh of 12 triangles drawn with 50 instances counts as 600. A batch without a usable
        // mesh returned 0 above.
        return b.mesh->triangleCount() * b.count;
    }
};

Renderer& Renderer::Instance() {
    static Renderer r;
    return r;
}

// Both are defined here, where Gpu is a complete type, because destroying the owned Gpu needs its
// full definition.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// The render hook is added once, however often Init is called, and also when there is no GL. In
// that case RenderFrame just empties the UI queue, which would otherwise keep growing. Init(false)
// counts as success.
bool Renderer::Init(bool withGL) {
    if (!hooked_) {
        Engine::Get().onRender.Add([this] { RenderFrame(); });
        hooked_ = true;
    }
    // Cleared before the checks so that an early return leaves drawing off, also when an earlier
    // Init had turned it on.
    gl_ = false;
    if (!withGL) return true;
    if (!GpuContext::Ensure()) return false;
    gl_ = EnsureGpu();
    return gl_;
}

// The engine hook stays in place: with gl_ false, RenderFrame only clears the UI queue. A later
// Init can turn drawing on again.
void Renderer::Shutdown() {
    gpu_.reset();
    gl_ = false;
    UiDraw::Clear();
}

// Builds everything into a local Gpu and moves it into gpu_ at the very end, so gpu_ is either
// complete or null. Called on each frame and capture; normally it ends at the first line, with the
// generation unchanged.
bool Renderer::EnsureGpu() {
    if (gpu_ && gpu_->generation == GpuContext::generation()) return true;
    if (!GpuContext::available()) return false;
    if (gpu_ && gpu_->generation != GpuContext::generation()) gpu_->generation = 0;  // its names died with the context
    gpu_.reset();
    auto g = std::make_unique<Gpu>();
    g->generation = GpuContext::generation();
    if (!g->mesh.Build("mesh", kMeshVertex, kMeshFragment) || !g->depth.Build("depth", kDepthVertex, kDepthFragment) ||
        !g->ui.Build("ui", kUiVertex, kUiFragment)) {
        Log::Error("Drawing is off: the shaders cannot be built on {0}.", GpuContext::description());
        return false;
    }
    // Without the mask's program the rest still draws; the mask is left out (drawing it plain
    // would cover the screen).
    if (!g->uiSpotlight.Build("spotlight mask", kUiVertex, kSpotlightFragment))
        Log::Error("The spotlight mask cannot be drawn on {0}.", GpuContext::description());
    glGenBuffers(Gpu::kInstanceBuffers, g->instanceVbos);
    glGenVertexArrays(1, &g->uiVao);
    glGenBuffers(1, &g->uiVbo);
    glBindVertexArray(g->uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g->uiVbo);
    // The locations and sizes must match the inputs of kUiVertex: two floats, two floats, four
    // floats. This setup is stored in uiVao, so DrawFrame only has to bind that and refill uiVbo.
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    // Unbound so that later attribute calls cannot change the UI's setup by accident.
    glBindVertexArray(0);
    g->dummyShadow = Gpu::MakeDepthTexture(1);
    gpu_ = std::move(g);
    return true;
}

// Blocks until the GPU has carried out all commands given so far; does nothing without a context.
void Renderer::Finish() {
    if (gpu_ && GpuContext::available()) glFinish();
}

// The context and the Gpu are checked again on each frame, because the context may have been
// replaced since Init. The early returns clear the UI queue themselves, as DrawFrame is not
// reached to do it.
void Renderer::RenderFrame() {
    if (!gl_ || !GpuContext::Ensure() || !EnsureGpu()) {
        UiDraw::Clear();
        return;
    }
    const int w = Screen::width(), h = Screen::height();
    // An offscreen context has no window to show, so the frame goes into a target of the screen's
    // size; otherwise framebuffer 0 is the window.
    if (GpuContext::isOffscreen()) {
        if (!gpu_->frame.Ensure(w, h, 0, gpu_->generation)) {
            UiDraw::Clear();
            return;
        }
        DrawFrame(gpu_->frame.fbo, w, h, true);
    } else {
        DrawFrame(0, w, h, true);
    }
}

// Needs a current context and a complete gpu_. It sets the GL state it depends on rather than
// trusting what was left behind, since clears, passes and the UI each need different state.
void Renderer::DrawFrame(unsigned framebuffer, int width, int height, bool overlay) {
    GpuContext::CollectGarbage();
    stats_ = Stats();
    Gpu& g = *gpu_;

    g.cameras.clear();
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) g.cameras.push_back(c);
    // Cameras with a higher depth are drawn later and so land on top. The stable sort keeps
    // cameras of equal depth in the order of allCameras(), so they do not swap from frame to
    // frame.
    std::stable_sort(g.cameras.begin(), g.cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    // Lights.
    LightRig rig;
    // Negative intensities are raised to 0 here and for the lights below, as they would take light
    // away.
    const float amb = std::max(0.0f, RenderSettings::ambientIntensity);
    rig.ambientSky = Rgb(RenderSettings::ambientSkyColor, amb);
    rig.ambientGround = Rgb(RenderSettings::ambientGroundColor, amb);
    Light* sun = Light::Sun();
    if (sun) {
        // forward() is the way the light travels, while the shader wants the direction towards the
        // sun.
        rig.sunDirection = -sun->transform()->forward();
        rig.sunColor = Rgb(sun->color, std::max(0.0f, sun->intensity));
    }
    // When there are more point lights than kMaxPointLights, the first active ones in list order
    // win, not the nearest.
    for (Light* l : Light::allLights()) {
        if (l->type != LightType::Point || !l->isActiveAndEnabled() || rig.pointCount >= Light::kMaxPointLights) continue;
        rig.pointPosition[rig.pointCount] = glm::vec4(l->transform()->position(), std::max(0.001f, l->range));
        rig.pointColor[rig.pointCount] = Rgb(l->color, std::max(0.0f, l->intensity));
        ++rig.pointCount;
    }

    // The sun's shadow map, fitted to what the main camera sees within the shadow distance.
    Camera* viewer = Camera::main();
    // There is one map for the frame, fitted to the main camera. The other cameras use it too, and
    // what they see outside it counts as lit. Without a main camera there are no shadows.
    if (sun && viewer && RenderSettings::shadows && sun->shadows != LightShadows::None && sun->intensity > 0.0f) {
        GLint maxTex = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
        // Both ends are bounded: a setting of 100 becomes 256, and 8192 becomes 4096 or the
        // driver's limit if that is lower. GL guarantees a limit well above 256, so the range
        // given to clamp is valid.
        int size = std::clamp(RenderSettings::shadowMapSize, 256, std::min(4096, static_cast<int>(maxTex)));
        if (g.shadowSize != -1 && g.EnsureShadowMap(size)) {
            const glm::quat rot = sun->transform()->rotation();
            // For a unit quaternion the conjugate is the inverse, so inv turns world directions
            // into the sun's space.
            const glm::quat inv = glm::conjugate(rot);
            // A NaN or infinite setting would spread through the whole light matrix, so such
            // values are replaced by a plain default.
            auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
            float nearD = std::max(finite(viewer->nearClipPlane, 0.3f), 0.01f);
            float camFar = std::max(finite(viewer->farClipPlane, 1000.0f), nearD + 0.1f);
            // With a near plane of 0.3, a far plane of 1000 and a shadow distance of 30, the map
            // covers 0.3 to 30. The lower bound keeps the slice at least 0.1 deep, and camFar was
            // raised to match, so the clamp's limits are in order.
            float farD = std::clamp(finite(RenderSettings::shadowDistance, 30.0f), nearD + 0.1f, camFar);
            // Takes the eight corners of the visible slice into the sun's space and grows a box
            // around them. The start values are inverted so that the first corner replaces both.
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (float z : {nearD, farD})
                for (float x : {0.0f, 1.0f})
                    for (float y : {0.0f, 1.0f}) {
                        glm::vec3 p = inv * viewer->ViewportToWorldPoint({x, y, z});
                        lo = glm::min(lo, p);
                        hi = glm::max(hi, p);
                    }
            // Square texels that stay put as the camera moves (no shimmering edges).
            float extent = std::max(hi.x - lo.x, hi.y - lo.y) * 1.02f;
            float texel = extent / static_cast<float>(size);
            glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
            // The centre moves in whole texels: with an extent of 40.96 over 2048 texels a texel
            // is 0.02, and a centre of 1.037 becomes 1.02. This shifts the box by less than one
            // texel, at most 1/256 of the extent, which the 2% margin above covers.
            centre = glm::floor(centre / texel) * texel;
            float half = extent * 0.5f;
            lo.z -= 60.0f;  // casters between the sun and the visible area
            // orthoRH_NO expects a view that looks along -z, while the sun's space looks along +z.
            // The flip makes lo.z and hi.z usable as near and far distances; the extra 1.0 keeps
            // the farthest corner off the far plane.
            glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::mat4_cast(inv);
            glm::mat4 proj = glm::orthoRH_NO(centre.x - half, centre.x + half, centre.y - half, centre.y + half, lo.z, hi.z + 1.0f);
            glm::mat4 lightViewProj = proj * view;

            g.casters.BuildShadowCasters(
                DrawView::FromMatrix(lightViewProj, rot * glm::vec3(centre, lo.z), rot, viewer->layerMask()));
            glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
            glViewport(0, 0, size, size);
            glDisable(GL_SCISSOR_TEST);
            // glClear obeys the depth mask and the scissor, so both must be reset before it; a
            // mask left off would keep the last frame's depths.
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            // Both sides cast, so open or single-sided meshes throw a shadow whichever way they
            // face the sun.
            glDisable(GL_CULL_FACE);
            // Pushes the stored depth away from the sun, more on steep slopes, so that a lit
            // surface does not shade itself in stripes. It works together with the small depth
            // offset in the mesh shader; changing one affects the other.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.6f, 4.0f);
            glUseProgram(g.depth.id);
            glUniformMatrix4fv(g.depth.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
            g.UploadInstances(g.casters.instances());
            for (const DrawBatch& b : g.casters.batches()) {
                g.Draw(b);
                ++stats_.drawCalls;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            stats_.shadowCasters = g.casters.instances().size();

            // Turns clip space -1..1 into the 0..1 range of texture coordinates and stored depth:
            // -1 gives 0, 0 gives 0.5 and 1 gives 1.
            const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
            rig.shadowMatrix = bias * lightViewProj;
            // Set only after the map has been drawn. If a step above was skipped or failed,
            // shadows stay false and the dummy texture is bound.
            rig.shadows = true;
            rig.shadowTaps = sun->shadows == LightShadows::Soft ? 4 : 1;
            rig.shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
        }
    }

    // The shadow pass left its own framebuffer and a square viewport behind, so both are set
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Clears the whole target to black, so areas no camera covers, and cameras that clear nothing,
    // do not show an older image.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW);  // the view mirrors Z, so outward faces turn clockwise on screen
    glCullFace(GL_BACK);

    Program& p = g.mesh;
    glUseProgram(p.id);
    glUniform1i(p.Loc("u_texture"), 0);
    glUniform1i(p.Loc("u_shadowMap"), 1);
    glActiveTexture(GL_TEXTURE1);
    // The shadow sampler has its own unit because GL rejects a draw in which samplers of different
    // types share one. Unit 0 is made active again below, since the batch loop binds its textures
    // to the active unit.
    glBindTexture(GL_TEXTURE_2D, rig.shadows ? g.shadowTexture : g.dummyShadow);
    glActiveTexture(GL_TEXTURE0);
    glUniform3fv(p.Loc("u_sunDirection"), 1, glm::value_ptr(rig.sunDirection));
    glUniform3fv(p.Loc("u_sunColor"), 1, glm::value_ptr(rig.sunColor));
    glUniform3fv(p.Loc("u_ambientSky"), 1, glm::value_ptr(rig.ambientSky));
    glUniform3fv(p.Loc("u_ambientGround"), 1, glm::value_ptr(rig.ambientGround));
    glUniform1i(p.Loc("u_pointCount"), rig.pointCount);
    // Only the filled entries are sent; the shader stops at u_pointCount and does not read the
    // rest.
    if (rig.pointCount > 0) {
        glUniform4fv(p.Loc("u_pointPosition"), rig.pointCount, glm::value_ptr(rig.pointPosition[0]));
        glUniform3fv(p.Loc("u_pointColor"), rig.pointCount, glm::value_ptr(rig.pointColor[0]));
    }
    // The enum's numbers go straight to the shader, which reads 0 as no fog, 1 as linear, 2 as
    // exponential and anything else as exponential squared. Keep the two in step.
    const int fogMode = static_cast<int>(RenderSettings::fogMode);
    glUniform3f(p.Loc("u_fogColor"), RenderSettings::fogColor.r, RenderSettings::fogColor.g, RenderSettings::fogColor.b);
    glUniform3f(p.Loc("u_fogParams"), RenderSettings::fogStart, RenderSettings::fogEnd, RenderSettings::fogDensity);
    glUniformMatrix4fv(p.Loc("u_shadowMatrix"), 1, GL_FALSE, glm::value_ptr(rig.shadowMatrix));
    glUniform1i(p.Loc("u_shadowTaps"), rig.shadowTaps);
    glUniform1f(p.Loc("u_shadowStrength"), rig.shadowStrength);
    // shadowSize may be 0 or -1 here, in which case no division is made.
    const float texel = g.shadowSize > 0 ? 1.0f / static_cast<float>(g.shadowSize) : 0.0f;
    glUniform2f(p.Loc("u_shadowTexel"), texel, texel);
    // Stands in for a missing texture: multiplying by white leaves the material and vertex colours
    // as they are.
    const GLuint white = RenderTextures::White()->GlHandle();

    for (Camera* cam : g.cameras) {
        glm::vec4 r = cam->rect;
        // The edges are rounded rather than the size, so neighbouring cameras share an edge
        // without a gap or overlap. For two halves of a width of 1001, both compute the middle as
        // 501, giving 501 and 500 pixels.
        int x0 = static_cast<int>(std::lround(std::clamp(r.x, 0.0f, 1.0f) * width));
        int y0 = static_cast<int>(std::lround(std::clamp(r.y, 0.0f, 1.0f) * height));
        int x1 = static_cast<int>(std::lround(std::clamp(r.x + r.z, 0.0f, 1.0f) * width));
        int y1 = static_cast<int>(std::lround(std::clamp(r.y + r.w, 0.0f, 1.0f) * height));
        if (x1 <= x0 || y1 <= y0) continue;
        glViewport(x0, y0, x1 - x0, y1 - y0);
        // glClear ignores the viewport but obeys the scissor, so without this a camera's clear
        // would wipe the parts of the others.
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        // Skybox is cleared to the background colour like SolidColor. Depth keeps the colours of
        // earlier cameras and draws over them; with any other flag both buffers stay.
        if (cam->clearFlags == CameraClearFlags::SolidColor || cam->clearFlags == CameraClearFlags::Skybox) {
            const Color& bg = cam->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

        DrawView view = DrawView::FromCamera(*cam);
        g.list.Build(view);
        stats_.culled += g.list.culledCount();
        g.UploadInstances(g.list.instances());
        glUseProgram(p.id);
        glUniformMatrix4fv(p.Loc("u_viewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        glUniform3fv(p.Loc("u_cameraPosition"), 1, glm::value_ptr(view.position));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        for (const DrawBatch& b : g.list.batches()) {
            bool lit = b.shader == ShaderKind::Lit || b.shader == ShaderKind::TransparentLit;
            if (b.blended) {
                glEnable(GL_BLEND);
                // Additive adds light without covering and leaves the target's alpha alone. Normal
                // blending adds up coverage in alpha: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 =
                // 0.75.
                if (b.shader == ShaderKind::Additive)
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are tested against depth but do not write it, so one does not
                // hide another drawn after it. The result then depends on the order of the batches
                // in the list.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            if (b.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            glUniform1i(p.Loc("u_lit"), lit ? 1 : 0);
            glUniform1i(p.Loc("u_shadowsOn"), rig.shadows && lit && b.receiveShadows ? 1 : 0);
            // Fog would mix the fog colour into an additive surface, and adding that to the image
            // would make distant effects glow, so they are drawn without it.
            glUniform1i(p.Loc("u_fogMode"), b.shader == ShaderKind::Additive ? 0 : fogMode);
            glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture->GlHandle() : white);
            stats_.triangles += g.Draw(b);
            stats_.instances += b.count;
            ++stats_.drawCalls;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    if (!overlay) {
        UiDraw::Clear();
        ReportGlErrors();
        return;
    }
    // Runs before the queue is read, so what listeners add to UiDraw is drawn in this same frame.
    onDrawOverlay();
    const auto& verts = UiDraw::Vertices();
    if (!verts.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The UI is laid out in Screen units, which may differ from the target's pixels. At least
        // 1, because both the shader and the scale factors divide by these.
        const float sw = static_cast<float>(std::max(1, Screen::width())), sh = static_cast<float>(std::max(1, Screen::height()));
        glBindVertexArray(g.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
        const float kx = static_cast<float>(width) / sw, ky = static_cast<float>(height) / sh;
        // Commands draw in submission order; the program changes only where a material
        // asks for another one.
        Program* current = nullptr;
        Color tint(-1, -1, -1, -1);  // the plain program's tint, not set yet
        for (const UiDraw::Command& c : UiDraw::Commands()) {
            const Material* m = c.material.get();
            // The spotlight program is chosen only for a command with a material, so the branch
            // that reads *m below never meets a null pointer.
            Program* prog = m && m->shader() == ShaderKind::SpotlightMask ? &g.uiSpotlight : &g.ui;
            if (!prog->id) continue;
            if (prog != current) {
                current = prog;
                glUseProgram(prog->id);
                glUniform1i(prog->Loc("u_texture"), 0);
                glUniform2f(prog->Loc("u_screen"), sw, sh);
                glUniform2f(prog->Loc("u_viewport"), static_cast<float>(width), static_cast<float>(height));
                if (prog == &g.ui) tint = Color(-1, -1, -1, -1);
            }
            if (prog == &g.ui) {
                Color want = Color::White();
                if (m) {
                    want = m->color();
                    want.a = m->drawAlpha();
                }
                // The tint stays in the program between draws and is sent again only when it
                // changes. The start value of -1 is outside the normal colour range, so the first
                // command sends its tint.
                if (!(want == tint)) {
                    tint = want;
                    glUniform4f(prog->Loc("u_tint"), tint.r, tint.g, tint.b, tint.a);
                }
            } else {
                SetMaterialUniforms(*prog, *m);
            }
            if (c.clip) {
                glEnable(GL_SCISSOR_TEST);
                // The clip rectangle holds x, y, width and height from the lower-left corner, as
                // glScissor expects, and is scaled from UI units to the target's pixels.
                glScissor(static_cast<GLint>(std::floor(c.clip->x * kx)), static_cast<GLint>(std::floor(c.clip->y * ky)),
                          static_cast<GLsizei>(std::ceil(c.clip->z * kx)), static_cast<GLsizei>(std::ceil(c.clip->w * ky)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, c.texture ? c.texture->GlHandle() : white);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
            ++stats_.drawCalls;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
    // The queue is used up by whichever frame draws it, a capture included.
    UiDraw::Clear();
    ReportGlErrors();
}

// Draws a complete extra frame, so overlay listeners run again and the stats are replaced by this
// frame's. It works without Init having turned drawing on, as it checks the context itself. width
// and height are set before the steps that can fail; rgba is changed only on success.
bool Renderer::CaptureFrame(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (!GpuContext::Ensure()) {
        Log::Error("No frame can be captured: {0}.", GpuContext::description());
        return false;
    }
    if (!EnsureGpu()) return false;
    width = Screen::width();
    height = Screen::height();
    Target& t = gpu_->shot;
    if (!t.Ensure(width, height, RenderSettings::screenshotSamples, gpu_->generation)) return false;
    DrawFrame(t.fbo, width, height, true);
    t.Resolve();
    std::vector<unsigned char> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, t.readFbo());
    // Rows are packed without padding, which the row arithmetic below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    // Copies whole rows in reverse: with a height of 3, image row 0 comes from GL row 2.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * stride], stride, &rgba[static_cast<std::size_t>(y) * stride]);
    // Opaque batches write their texture's alpha into the target, which would leave see-through
    // spots in the image.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// The path is checked before drawing, so a bad one costs no frame. A missing folder is reported,
// not created.
bool Renderer::Screenshot(const std::string& pngPath) {
    if (pngPath.empty()) {
        Log::Error("Screenshot: no file name given.");
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(pngPath).parent_path();
    // An empty parent means a bare file name in the current directory, which needs no check. With
    // the error_code the test returns false on a file system error instead of throwing.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
        Log::Error("Screenshot: the folder {0} does not exist.", parent.string());
        return false;
    }
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!CaptureFrame(rgba, w, h)) {
        Log::Error("Screenshot {0} was not written: no frame could be rendered.", pngPath);
        return false;
    }
    // The last argument is the length of a row in bytes, 4 per pixel; the rows already run from
    // the top, as the writer expects by default.
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Screenshot {0} could not be written.", pngPath);
        return false;
    }
    return true;
}
