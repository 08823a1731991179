/*
 * Checks who shares a material and who gets a private copy. Renderers name a material and receive
 * the library's object through sharedMaterial(); the first call to material() swaps in a copy for
 * that renderer, except for atlas materials, which stay shared. The remaining tests cover cloned
 * objects, the fallback for unknown names, and properties read and written by name. Some tests
 * write into shared library materials, so the fixture resets the library on both sides of each
 * test.
 */
#include <gtest/gtest.h>

#include "log/Log.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "render/MeshRenderer.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "support/EngineFixture.h"

namespace {

class MaterialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Materials::ResetLibrary();
    }
    void TearDown() override {
        // The reverse of SetUp: the engine side is taken down first and the library is reset last.
        EngineTest::TearDown();
        Materials::ResetLibrary();
    }
    MeshRenderer* Renderer(const std::string& name, const std::string& material) {
        auto* r = scene().CreateObject(name)->AddComponent<MeshRenderer>();
        r->shape = MeshShape::Of(MeshShapeType::Sphere, glm::vec3(0.3f));
        r->materialName = material;
        return r;
    }
};

TEST_F(MaterialTest, MaterialGivesEachObjectItsOwnCopy) {
    MeshRenderer* a = Renderer("AppleA", "AppleRed");
    MeshRenderer* b = Renderer("AppleB", "AppleRed");
    // Fetched before any copy exists, so later comparisons have the original object and its colour
    // to go by.
    const auto library = Materials::Get("AppleRed");
    const Color red = library->color();
    EXPECT_EQ(a->sharedMaterial(), library);
    EXPECT_EQ(b->sharedMaterial(), library);

    auto own = a->material();
    EXPECT_NE(own, library);
    EXPECT_EQ(own->name(), "AppleRed (Instance)");
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    EXPECT_EQ(a->sharedMaterial(), own) << "from then on the renderer draws with its copy";
    EXPECT_TRUE(a->hasOwnMaterial());

    own->SetColor("_BaseColor", Color::Hex(0x2244FF));
    // A leak of the new colour could show in three places: the library object held here, the other
    // renderer, and a fresh lookup by name.
    EXPECT_EQ(library->color(), red);
    EXPECT_EQ(b->sharedMaterial()->color(), red);
    EXPECT_EQ(Materials::Get("AppleRed")->color(), red);

    // Naming another material drops the copy.
    a->materialName = "AppleGreen";
    // Only the name was assigned; the next sharedMaterial() call has to notice that it no longer
    // matches the copy.
    EXPECT_EQ(a->sharedMaterial(), Materials::Get("AppleGreen"));
    EXPECT_FALSE(a->hasOwnMaterial());
}

TEST_F(MaterialTest, AtlasMaterialStaysShared) {
    MeshRenderer* a = Renderer("Milk", "ItemsAtlas");
    MeshRenderer* b = Renderer("Bread", "ItemsAtlas");
    auto atlas = Materials::Get("ItemsAtlas");
    EXPECT_EQ(a->material(), atlas);
    EXPECT_FALSE(a->hasOwnMaterial());
    // Written through one renderer and read through the other, which works only if both hold the
    // same object. It also changes the library's atlas until the next reset.
    a->material()->SetFloat("_MaxAlpha", 0.5f);
    EXPECT_FLOAT_EQ(b->material()->GetFloat("_MaxAlpha"), 0.5f) << "a change reaches every user";
    // Any material whose name contains the word behaves the same.
    auto custom = Material::Create("GoodsAtlasNight");
    // This material is handed over directly and was never looked up by name, so the sharing rule
    // has to come from the material's own name.
    a->SetSharedMaterial(custom);
    EXPECT_EQ(a->material(), custom);
}

TEST_F(MaterialTest, ClonesKeepATintedTemplateLookButCopyOnWrite) {
    MeshRenderer* tpl = Renderer("Template", "AppleRed");
    // The template now holds a private orange copy, so the clone has to take its look from that
    // copy and not from the named library material.
    tpl->material()->SetColor(Color::Hex(0xFFAA00));
    GameObject* clone = Instantiate(tpl->gameObject());
    auto* cr = clone->GetComponent<MeshRenderer>();
    ASSERT_TRUE(cr);
    EXPECT_EQ(cr->sharedMaterial()->color(), Color::Hex(0xFFAA00));
    EXPECT_EQ(cr->mesh(), tpl->mesh());
    // Asking the clone for its material must make a further copy. If the clone wrote into the
    // template's copy, the template would turn green as well.
    cr->material()->SetColor(Color::Hex(0x00FF00));
    EXPECT_EQ(tpl->sharedMaterial()->color(), Color::Hex(0xFFAA00));
}

TEST_F(MaterialTest, UnknownNameWarnsOnceAndDrawsMagenta) {
    // The capture has to exist before the first lookup, since that is the one that logs; the
    // second lookup of the same name stays silent.
    Log::Capture capture;
    auto m1 = Materials::Get("Tomatoe");
    auto m2 = Materials::Get("Tomatoe");
    EXPECT_EQ(m1, Materials::Fallback());
    EXPECT_EQ(m1, m2);
    EXPECT_EQ(m1->color(), Color::Hex(0xFF00FF));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.ContainsSubstring("Tomatoe"));
    // A failed lookup doesn't enter the name into the library, even though it returned a drawable
    // material.
    EXPECT_FALSE(Materials::Has("Tomatoe"));
    for (const char* name : {"Floor", "Wall", "AppleRed", "ItemsAtlas", "Banknote", "BlobShadow", "Particle"})
        EXPECT_TRUE(Materials::Has(name)) << name;
}

TEST_F(MaterialTest, NamedPropertiesReadBackAndFollowConventions) {
    auto m = Material::Create("Test", ShaderKind::Lit, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(m->renderQueue(), Material::kGeometryQueue);
    EXPECT_FALSE(m->isTransparent());
    EXPECT_TRUE(m->HasProperty("_BaseColor"));
    EXPECT_TRUE(m->HasProperty("_Color"));
    // The two names are aliases for one colour: what is written under either is read back under
    // the other.
    EXPECT_EQ(m->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1));
    m->SetColor("_Color", Color::White());
    EXPECT_EQ(m->GetColor("_BaseColor"), Color::White());

    // HasProperty reports whether a value is present, while the getters still answer when it
    // isn't. The default is 1 for _MaxAlpha, 0 for an unknown float and a clear colour for an
    // unknown colour.
    EXPECT_FALSE(m->HasProperty("_MaxAlpha"));
    EXPECT_FLOAT_EQ(m->GetFloat("_MaxAlpha"), 1.0f);
    m->SetFloat("_MaxAlpha", 0.25f);
    EXPECT_TRUE(m->HasProperty("_MaxAlpha"));
    // The base colour is white with alpha 1 at this point, so the 0.25 limit alone decides the
    // result.
    EXPECT_FLOAT_EQ(m->drawAlpha(), 0.25f);

    EXPECT_FALSE(m->HasProperty("_Glow"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 0.0f);
    EXPECT_EQ(m->GetColor("_Tint"), Color::Clear());
    m->SetFloat("_Glow", 2.5f);
    m->SetColor("_Tint", Color::Black());
    EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 2.5f);
    EXPECT_EQ(m->GetColor("_Tint"), Color::Black());

    // Changing the shader kind moves the material to the matching queue; the queue isn't set
    // separately.
    m->SetShader(ShaderKind::TransparentUnlit);
    EXPECT_EQ(m->renderQueue(), Material::kTransparentQueue);
    EXPECT_TRUE(m->isTransparent());
    EXPECT_TRUE(Materials::Get("Glass")->HasProperty("_MaxAlpha")) << "fading materials offer _MaxAlpha";
}

}  // namespace
