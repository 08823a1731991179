#pragma once
// The HUD's manager: the one text rule for money amounts (ScoreShow), opening and closing
// modal panels behind the shared bIsUiOn flag, the money burst and the trolley alert button.
#include <string>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/UiBurst.h"

class UiManager : public Component {
public:
    // Suffixes of scaled money amounts: "", k, M, B, T, then aa..az and ba..bz.
    static constexpr int kSuffixCount = 57;

    // A modal panel is open; OpenPanel refuses to open another while it is set.
    static inline bool bIsUiOn = false;

    // Editor values.
    float popUpDuraction = 0.3f;  // panel open and close time in seconds
    Ref<Canvas> canvas;
    Ref<GameObject> hudPanel;  // hidden while a panel is open
    Ref<GameObject> HUdBG;
    Ref<GameObject> TopPanel;
    Ref<GameObject> BottomPanel;
    Ref<Transform> emptyTransfrom;  // where alert buttons appear
    Ref<UiBurst> moneyBrust_P;
    Ref<Button> trollyAlart;
    // Sprite names (see Sprites::ByName) for the off-screen arrows of stinking racks and trash.
    std::string itemSimelSprite;
    std::string trashItemSprite;
    std::string dustBinSprite;

    // The text of a money amount: scaled by thousands while it is 999 or more, one decimal
    // when the scaled value is not whole, then a space and the suffix ("1.5 k", "250 ").
    static std::string ScoreShow(double Score);
    static const char* Suffix(int index);  // "" outside the table

    // Any of the three may be null.
    void OpenPanel(GameObject* backgroundPanel, Image* bgImg, GameObject* mainPanel);
    void ClosePanel(GameObject* backgroundPanel, Image* bgImg, GameObject* mainPanel);
    // Plays the money burst; the position is not used.
    void PlayMoneyBrust(GameObject* canvasPosition = nullptr);
    // The trolley alert: the camera flies over the ground area where abandoned trolleys lie.
    void OnTrollyAlarted();

    void Awake() override;
    void Start() override;
};
